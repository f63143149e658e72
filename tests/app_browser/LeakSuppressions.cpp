// The leak checker's suppressions for these tests: the font libraries under
// Qt keep caches for the life of the process, which is not our leak.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libfontconfig\nleak:libfreetype\n";
}

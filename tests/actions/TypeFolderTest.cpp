// The folder a file's type names in the Actions folder: only a well-formed
// MIME type names one, so that no type leads outside the Actions folder.
#include <TypeFolder.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct TypeCase {
	std::string type;
	const char* folder;
};

}	// namespace


TEST(TypeFolder, WellFormedTypesNameTheirFolderWithUnderscoresForSlashes)
{
	const TypeCase cases[] = {
		// Case, dots, dashes and plus signs stay as they are.
		{"text/plain", "text_plain"},
		{"application/x-vnd.Be-elfexecutable", "application_x-vnd.Be-elfexecutable"},
		{"image/svg+xml", "image_svg+xml"},
		{"Text/Plain", "Text_Plain"},
		{"application/vnd.ms-excel.sheet.macroEnabled.12",
			"application_vnd.ms-excel.sheet.macroEnabled.12"},
		{"x/..a", "x_..a"},
		{"a.../b", "a..._b"},
		{"!#$%&'*/^_`{|}~", "!#$%&'*_^_`{|}~"},
	};
	for (const TypeCase& test : cases)
		EXPECT_EQ(std::string(TypeFolderName(test.type.c_str()).String()), test.folder)
			<< test.type;
}


TEST(TypeFolder, AnythingElseNamesNoFolder)
{
	const std::string malformed[] = {
		// The Actions folder itself, the folder above it, and their kin.
		"..", ".", "../..", "text/..", "../plain", "./plain", "text/.", "/",
		// Not a supertype and a subtype.
		"", "text", "text/", "/plain", "text/plain/extra", "text//plain",
		// Characters MIME leaves out of a name: separators, blanks, controls,
		// anything beyond ASCII.
		"text/pl ain", "text/plain\n", "text/pl\x01" "ain", "te\x7fxt/plain", "text/pl\tain",
		"text/(plain)", "text/plain;charset=utf-8", "text/pl\"ain", "text/pl\\ain",
		"text/pl@in", "text/p=lain", "text/pl?ain", "text/[plain]", "text/pl,ain",
		"text/pl:ain", "text/<plain>", "text/pl\xc3\xa4in",
	};
	for (const std::string& type : malformed)
		EXPECT_STREQ(TypeFolderName(type.c_str()).String(), "") << testing::PrintToString(type);
	EXPECT_STREQ(TypeFolderName(nullptr).String(), "");
}

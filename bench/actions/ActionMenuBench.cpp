// What a secondary click on a row costs before the menu shows: generate_menu
// over a type folder of 50 actions (and one generic action), each item with
// its icon read afresh, for actions that are scripts, links to a program,
// desktop entries naming a theme icon, and a mix of the three; then the same
// menu also laid out, as showing it does first.
#include <ActionMenu.h>

#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <QueryColumnListView.h>
#include <Row.h>
#include <StorageTesting.h>
#include <StringField.h>
#include <Window.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kActions = 50;
const char* const kKinds[] = {"scripts", "links to a program", "desktop entries", "mixed"};


void
SetAttr(const std::string& path, const char* name, const void* value, size_t size)
{
	(void)setxattr(path.c_str(), (std::string("user.") + name).c_str(), value, size, 0);
}


void
MakeScript(const std::string& path)
{
	std::ofstream(path) << "#!/bin/sh\nexec xdg-open \"$@\"\n";
	fs::permissions(path, fs::perms::owner_all);
}


// A boot volume with a saved query, a typed file it would find, and one
// Actions type folder per kind of action (each a folder of its own type);
// a window holds the query's view and never runs, so the view is the
// caller's to use.
struct Fixture {
	std::string boot;
	BWindow* window = nullptr;
	QueryColumnListView* view = nullptr;
	std::unique_ptr<BRow> rows[std::size(kKinds)];

	Fixture()
	{
		char folder[] = "/var/tmp/hollisk-menubench-XXXXXX";
		boot = mkdtemp(folder);
		setenv("HOLLISK_BOOT", boot.c_str(), 1);
		platform::ResetStorageForTesting();

		const std::string actions = boot + "/home/config/settings/Morvane/Hollisk/Actions";
		const std::string program = boot + "/home/config/bin/viewer";
		fs::create_directories(boot + "/home/config/bin");
		MakeScript(program);
		fs::create_directories(actions + "/Generic");
		MakeScript(actions + "/Generic/Show path");

		fs::create_directories(boot + "/home/data");
		for (size_t kind = 0; kind < std::size(kKinds); kind++) {
			const std::string type = "application/x-hollisk-bench" + std::to_string(kind);
			const std::string typeFolder = actions + "/application_x-hollisk-bench"
				+ std::to_string(kind);
			fs::create_directories(typeFolder);
			for (int i = 0; i < kActions; i++) {
				const std::string action = typeFolder + "/Action " + std::to_string(i);
				switch (kind < 3 ? kind : size_t(i % 3)) {
					case 0:
						MakeScript(action);
						break;
					case 1:
						fs::create_symlink(program, action);
						break;
					default:
						std::ofstream(action + ".desktop") << "[Desktop Entry]\nType=Application\n"
							"Name=Action\nExec=" << program << " %F\nIcon="
							<< (i % 2 == 0 ? "folder" : "text-x-generic") << "\n";
						break;
				}
			}
			const std::string leaf = "file" + std::to_string(kind);
			const std::string file = boot + "/home/data/" + leaf;
			close(open(file.c_str(), O_CREAT | O_WRONLY, 0644));
			SetAttr(file, "BEOS:TYPE", type.c_str(), type.size() + 1);
			rows[kind] = std::make_unique<BRow>();
			rows[kind]->SetField(new BStringField("/boot/home/data"), 6);
			rows[kind]->SetField(new BStringField(leaf.c_str()), 1);
		}

		const std::string query = boot + "/home/Bench query";
		close(open(query.c_str(), O_CREAT | O_WRONLY, 0644));
		const char queryType[] = "application/x-vnd.Be-query";
		SetAttr(query, "BEOS:TYPE", queryType, sizeof(queryType));
		SetAttr(query, "_trk/qrystr", "name == \"nothing\"", 18);
		entry_ref queryRef;
		(void)get_ref_for_path("/boot/home/Bench query", &queryRef);

		window = new BWindow(BRect(0, 0, 800, 600), "bench", B_TITLED_WINDOW, 0);
		view = new QueryColumnListView(BRect(0, 0, 800, 600), "/boot/home/Bench query",
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW, queryRef, new BMessage('qw02'), new BMessenger(),
			B_FANCY_BORDER, true);
		window->Lock();
		window->AddChild(view);
	}
};


// The boot volume's folder goes when the program ends; the fixture itself
// lives to the end, its window owning the view.
struct FolderRemover {
	std::string path;
	~FolderRemover()
	{
		std::error_code ignored;
		fs::remove_all(path, ignored);
	}
};


Fixture&
Shared()
{
	static Fixture* fixture = new Fixture;
	static FolderRemover remover{fixture->boot};
	return *fixture;
}


void
BM_GenerateMenu(benchmark::State& state)
{
	Fixture& fixture = Shared();
	const size_t kind = size_t(state.range(0));
	const bool layOut = state.range(1) != 0;
	// The first menu finds the theme's files; later ones read every icon anew.
	delete generate_menu(fixture.rows[kind].get(), fixture.view);
	for (auto _ : state) {
		std::unique_ptr<BPopUpMenu> menu(generate_menu(fixture.rows[kind].get(), fixture.view));
		if (menu == nullptr || menu->CountItems() != kActions + 2) {
			state.SkipWithError("the menu does not hold every action");
			break;
		}
		if (layOut) {
			float width, height;
			menu->GetPreferredSize(&width, &height);
			benchmark::DoNotOptimize(width);
		}
		benchmark::DoNotOptimize(menu.get());
	}
	state.SetLabel(std::string(kKinds[kind]) + (layOut ? ", laid out" : ""));
}
BENCHMARK(BM_GenerateMenu)
	->ArgsProduct({{0, 1, 2, 3}, {0}})
	->Args({3, 1})
	->Unit(benchmark::kMillisecond);

}	// namespace

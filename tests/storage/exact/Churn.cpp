#include "Churn.h"

#include "WatchedPredicates.h"

#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace exacttest {

namespace {

using storagetest::OraclePredicate;

constexpr int kFolderNames = 6;
constexpr int kFileNames = 40;
constexpr int kLargestFile = 300;


// One thread's share of the churn. Paths come from a small set of names so
// that threads keep meeting each other's entries; most operations act on an
// entry picked from a folder as it is at that moment.
class Worker {
public:
	Worker(const std::string& volume, const std::string& outside, int id, uint32 seed)
		:
		fVolume(volume),
		fOutside(outside),
		fId(id),
		fRandom(seed)
	{
	}

	uint64 Run(std::chrono::steady_clock::time_point end)
	{
		uint64 done = 0;
		while (std::chrono::steady_clock::now() < end) {
			if (Step())
				done++;
		}
		return done;
	}

private:
	enum class Kind { kFile, kFolder };

	uint32 Below(uint32 limit) { return fRandom() % limit; }

	// A folder of the volume, relative; it may not exist.
	std::string Folder()
	{
		const uint32 depth = Below(8);
		if (depth < 2)
			return "";
		std::string folder = "d" + std::to_string(Below(kFolderNames));
		if (depth >= 5)
			folder += "/d" + std::to_string(Below(kFolderNames));
		return folder;
	}

	std::string Host(const std::string& relative) const
	{
		return relative.empty() ? fVolume : fVolume + "/" + relative;
	}

	std::string NewFile()
	{
		const std::string folder = Folder();
		return Host((folder.empty() ? "" : folder + "/") + "f" + std::to_string(Below(kFileNames))
			+ (Below(2) ? ".mp3" : ".txt"));
	}

	std::string NewFolder()
	{
		const std::string folder = Folder();
		return Host((folder.empty() ? "" : folder + "/") + "d"
			+ std::to_string(Below(kFolderNames)));
	}

	std::string NewTopFolder() { return Host("d" + std::to_string(Below(kFolderNames))); }

	// An entry of a random folder as it is now (files include symlinks), or
	// "" when the folder is missing or has none of that kind.
	std::string Pick(Kind kind)
	{
		const std::string folder = Host(Folder());
		DIR* dir = opendir(folder.c_str());
		if (dir == nullptr)
			return "";
		std::vector<std::string> names;
		while (const dirent* item = readdir(dir)) {
			if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
				continue;
			if ((item->d_type == DT_DIR) == (kind == Kind::kFolder))
				names.push_back(item->d_name);
		}
		closedir(dir);
		if (names.empty())
			return "";
		return folder + "/" + names[Below(uint32(names.size()))];
	}

	bool Write(const std::string& path, int flags)
	{
		const int fd = ::open(path.c_str(), flags | O_WRONLY, 0644);
		if (fd < 0)
			return false;
		const std::string data(Below(kLargestFile + 1), 'c');
		const bool written = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
		::close(fd);
		return written;
	}

	bool Tag(const std::string& path, const char* value)
	{
		return setxattr(path.c_str(), "user.tag", value, strlen(value), 0) == 0;
	}

	bool Create(const std::string& path)
	{
		if (!Write(path, O_CREAT | O_TRUNC))
			return false;
		const uint32 tag = Below(4);
		if (tag < 2)
			Tag(path, tag == 0 ? "red" : "blue");
		return true;
	}

	bool Step()
	{
		const uint32 choice = Below(100);
		if (choice < 12)
			return Create(NewFile());
		if (choice < 24) {
			const std::string file = Pick(Kind::kFile);
			return !file.empty() && unlink(file.c_str()) == 0;
		}
		if (choice < 36) {
			const std::string file = Pick(Kind::kFile);
			return !file.empty() && Tag(file, Below(3) ? "red" : "blue");
		}
		if (choice < 42) {
			const std::string file = Pick(Kind::kFile);
			return !file.empty() && removexattr(file.c_str(), "user.tag") == 0;
		}
		if (choice < 54) {
			const std::string file = Pick(Kind::kFile);
			return !file.empty() && rename(file.c_str(), NewFile().c_str()) == 0;
		}
		if (choice < 60)
			return MoveFolder();
		if (choice < 66)
			return MoveOutOrBack();
		if (choice < 73) {
			const std::string file = Pick(Kind::kFile);
			return !file.empty() && link(file.c_str(), NewFile().c_str()) == 0;
		}
		if (choice < 78) {
			const std::string folder = Folder();
			const std::string target = "f" + std::to_string(Below(kFileNames)) + ".mp3";
			const std::string path = Host((folder.empty() ? "" : folder + "/") + "s"
				+ std::to_string(Below(kFileNames)) + ".mp3");
			return symlink(target.c_str(), path.c_str()) == 0;
		}
		if (choice < 86) {
			// Deleted, and another file made at once: the host reuses the
			// inode, a matching one for a matching one.
			const std::string file = Pick(Kind::kFile);
			if (file.empty() || unlink(file.c_str()) != 0)
				return false;
			const std::string folder = Folder();
			const std::string created = Host((folder.empty() ? "" : folder + "/") + "f"
				+ std::to_string(Below(kFileNames)) + ".mp3");
			return Write(created, O_CREAT | O_TRUNC) && Tag(created, "red");
		}
		if (choice < 94) {
			const std::string file = Pick(Kind::kFile);
			return !file.empty() && Write(file, O_TRUNC);
		}
		if (choice < 97)
			return mkdir(NewFolder().c_str(), 0755) == 0;
		const std::string folder = Pick(Kind::kFolder);
		return !folder.empty() && rmdir(folder.c_str()) == 0;
	}

	static bool HasFolders(const std::string& folder)
	{
		DIR* dir = opendir(folder.c_str());
		if (dir == nullptr)
			return false;
		bool found = false;
		while (const dirent* item = readdir(dir)) {
			if (item->d_type == DT_DIR && strcmp(item->d_name, ".") != 0
				&& strcmp(item->d_name, "..") != 0) {
				found = true;
				break;
			}
		}
		closedir(dir);
		return found;
	}

	// Folders stay at most three deep, so that the tree stays small and
	// its paths short: one with folders inside moves only to the top.
	bool MoveFolder()
	{
		const std::string folder = Pick(Kind::kFolder);
		if (folder.empty())
			return false;
		const std::string target = HasFolders(folder) ? NewTopFolder() : NewFolder();
		return rename(folder.c_str(), target.c_str()) == 0;
	}

	// One folder at a time is away from the volume per worker.
	bool MoveOutOrBack()
	{
		if (fAway.empty()) {
			const std::string folder = Pick(Kind::kFolder);
			const std::string away = fOutside + "/w" + std::to_string(fId) + "-"
				+ std::to_string(fMoves++);
			if (folder.empty() || rename(folder.c_str(), away.c_str()) != 0)
				return false;
			fAway = away;
			return true;
		}
		if (rename(fAway.c_str(), NewTopFolder().c_str()) != 0)
			return false;
		fAway.clear();
		return true;
	}

	const std::string& fVolume;
	const std::string& fOutside;
	const int fId;
	std::mt19937 fRandom;
	std::string fAway;
	int fMoves = 0;
};

}	// namespace


Churn::Churn(std::string volume, std::string outside, uint32 seed)
	:
	fVolume(std::move(volume)),
	fOutside(std::move(outside)),
	fSeed(seed)
{
}


void
Churn::MakeTree() const
{
	std::mt19937 random(fSeed);
	std::vector<std::string> folders = {fVolume};
	for (int i = 0; i < kFolderNames; i++) {
		folders.push_back(fVolume + "/d" + std::to_string(i));
		mkdir(folders.back().c_str(), 0755);
	}
	for (int i = 0; i < 3; i++) {
		folders.push_back(fVolume + "/d" + std::to_string(i) + "/d" + std::to_string(i + 1));
		mkdir(folders.back().c_str(), 0755);
	}
	for (int i = 0; i < 60; i++) {
		const std::string path = folders[random() % folders.size()] + "/f"
			+ std::to_string(random() % kFileNames) + (random() % 2 ? ".mp3" : ".txt");
		const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
		if (fd < 0)
			continue;
		const std::string data(random() % (kLargestFile + 1), 't');
		const bool written = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
		::close(fd);
		if (!written)
			continue;
		if (random() % 2)
			setxattr(path.c_str(), "user.tag", "red", 3, 0);
		if (i % 10 == 0)
			link(path.c_str(), (folders[random() % folders.size()] + "/l" + std::to_string(i)
				+ ".mp3").c_str());
	}
	symlink("f1.mp3", (fVolume + "/s0.mp3").c_str());
}


ChurnFigures
Churn::Run(int workers, std::chrono::milliseconds duration) const
{
	const auto start = std::chrono::steady_clock::now();
	const auto end = start + duration;
	std::atomic<uint64> operations{0};
	std::vector<std::thread> threads;
	for (int id = 0; id < workers; id++) {
		threads.emplace_back([&, id] {
			Worker worker(fVolume, fOutside, id, fSeed * 1000003u + uint32(id));
			operations += worker.Run(end);
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	ChurnFigures figures;
	figures.operations = operations.load();
	figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
		.count();
	return figures;
}


std::vector<OraclePredicate>
ChurnPredicates()
{
	return {RedTag(), Mp3Names(), LargerThan150()};
}

}	// namespace exacttest

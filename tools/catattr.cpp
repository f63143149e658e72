// catattr: prints an attribute of files.
//
//   catattr [-r] name file...
//
// Each file gives "file : type : value"; with -r only the value's bytes.

#include <AttributeText.h>
#include <Node.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int
Usage()
{
	fprintf(stderr, "usage: catattr [-r] name file...\n"
		"  -r  write the raw bytes of the value only\n");
	return 2;
}

}	// namespace


int
main(int argc, char** argv)
{
	bool raw = false;
	int index = 1;
	if (index < argc && strcmp(argv[index], "-r") == 0) {
		raw = true;
		index++;
	}
	bool optionsEnded = index < argc && strcmp(argv[index], "--") == 0;
	if (optionsEnded)
		index++;
	if (argc - index < 2 || (!optionsEnded && argv[index][0] == '-' && argv[index][1] != '\0'))
		return Usage();
	const char* name = argv[index];
	int result = 0;
	for (int i = index + 1; i < argc; i++) {
		BNode node(argv[i]);
		attr_info info;
		status_t status = node.InitCheck();
		if (status == B_OK)
			status = node.GetAttrInfo(name, &info);
		std::string data;
		if (status == B_OK) {
			data.resize(size_t(info.size));
			ssize_t read = node.ReadAttr(name, info.type, 0, data.data(), data.size());
			if (read < 0)
				status = status_t(read);
			else
				data.resize(size_t(read));
		}
		if (status != B_OK) {
			fprintf(stderr, "catattr: %s: %s: %s\n", argv[i], name, strerror(status));
			result = 1;
			continue;
		}
		if (raw)
			fwrite(data.data(), 1, data.size(), stdout);
		else {
			printf("%s : %s : %s\n", argv[i], platform::NameForType(info.type).c_str(),
				platform::FormatAttrValue(info.type, data).c_str());
		}
	}
	return result;
}

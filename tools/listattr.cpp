// listattr: lists the attributes of files.
//
//   listattr [-l] file...
//
// One name a line; -l adds the type and size. With several files each list
// is headed by "file:".

#include <AttributeText.h>
#include <Node.h>

#include <cstdio>
#include <cstring>

namespace {

int
Usage()
{
	fprintf(stderr, "usage: listattr [-l] file...\n"
		"  -l  show each attribute's type and size too\n");
	return 2;
}

}	// namespace


int
main(int argc, char** argv)
{
	bool longForm = false;
	int index = 1;
	if (index < argc && strcmp(argv[index], "-l") == 0) {
		longForm = true;
		index++;
	}
	bool optionsEnded = index < argc && strcmp(argv[index], "--") == 0;
	if (optionsEnded)
		index++;
	if (index >= argc || (!optionsEnded && argv[index][0] == '-' && argv[index][1] != '\0'))
		return Usage();
	bool headings = argc - index > 1;
	int result = 0;
	for (int i = index; i < argc; i++) {
		BNode node(argv[i]);
		if (status_t status = node.InitCheck(); status != B_OK) {
			fprintf(stderr, "listattr: %s: %s\n", argv[i], strerror(status));
			result = 1;
			continue;
		}
		if (headings)
			printf("%s:\n", argv[i]);
		char name[B_ATTR_NAME_LENGTH];
		while (node.GetNextAttrName(name) == B_OK) {
			attr_info info;
			if (!longForm)
				printf("%s\n", name);
			else if (node.GetAttrInfo(name, &info) == B_OK) {
				printf("%-8s %10lld  %s\n", platform::NameForType(info.type).c_str(),
					(long long)info.size, name);
			}
		}
	}
	return result;
}

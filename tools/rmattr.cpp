// rmattr: removes an attribute from files.
//
//   rmattr name file...

#include <Node.h>

#include <cstdio>
#include <cstring>

int
main(int argc, char** argv)
{
	int index = 1;
	bool optionsEnded = index < argc && strcmp(argv[index], "--") == 0;
	if (optionsEnded)
		index++;
	if (argc - index < 2 || (!optionsEnded && argv[index][0] == '-' && argv[index][1] != '\0')) {
		fprintf(stderr, "usage: rmattr name file...\n");
		return 2;
	}
	const char* name = argv[index];
	int result = 0;
	for (int i = index + 1; i < argc; i++) {
		BNode node(argv[i]);
		status_t status = node.InitCheck();
		if (status == B_OK)
			status = node.RemoveAttr(name);
		if (status != B_OK) {
			fprintf(stderr, "rmattr: %s: %s: %s\n", argv[i], name, strerror(status));
			result = 1;
		}
	}
	return result;
}

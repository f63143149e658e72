// addattr: writes an attribute on files.
//
//   addattr [-t type] name value file...
//
// Type names as listed in the usage; the default is string.

#include <AttributeText.h>
#include <Node.h>
#include <TypeConstants.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int
Usage()
{
	fprintf(stderr,
		"usage: addattr [-t type] name value file...\n"
		"  type: string (default), mime, int8, int16, int32|int, int64|llong,\n"
		"        uint8, uint16, uint32, uint64, float, double, bool (true/false),\n"
		"        time (seconds or \"YYYY-MM-DD[ HH:MM[:SS]]\"), raw (hex digits),\n"
		"        or a four-character type code (value in hex)\n");
	return 2;
}

}	// namespace


int
main(int argc, char** argv)
{
	type_code type = B_STRING_TYPE;
	int index = 1;
	while (index < argc && argv[index][0] == '-' && argv[index][1] != '\0') {
		if (strcmp(argv[index], "--") == 0) {
			index++;
			break;
		}
		if (strcmp(argv[index], "-t") == 0 && index + 1 < argc) {
			if (!platform::TypeForName(argv[index + 1], &type)) {
				fprintf(stderr, "addattr: unknown type \"%s\"\n", argv[index + 1]);
				return Usage();
			}
			index += 2;
			continue;
		}
		return Usage();
	}
	if (argc - index < 3)
		return Usage();
	const char* name = argv[index];
	const char* text = argv[index + 1];
	if (name[0] == '\0') {
		fprintf(stderr, "addattr: the attribute name is empty\n");
		return Usage();
	}
	std::string data, error;
	if (platform::ParseAttrValue(type, text, &data, &error) != B_OK) {
		fprintf(stderr, "addattr: \"%s\" is not a %s value: %s\n", text,
			platform::NameForType(type).c_str(), error.c_str());
		return 1;
	}
	int result = 0;
	for (int i = index + 2; i < argc; i++) {
		BNode node(argv[i]);
		status_t status = node.InitCheck();
		if (status == B_OK) {
			ssize_t written = node.WriteAttr(name, type, 0, data.data(), data.size());
			status = written < 0 ? status_t(written) : B_OK;
		}
		if (status != B_OK) {
			fprintf(stderr, "addattr: %s: %s\n", argv[i], strerror(status));
			result = 1;
		}
	}
	return result;
}

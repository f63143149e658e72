// setmime: installs a file type in the MIME database, with its descriptions
// and the attributes its files carry; also lists and deletes types.

#include <AttributeText.h>
#include <Message.h>
#include <Mime.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int
Usage()
{
	fprintf(stderr,
		"usage: setmime type \"short description\" [-L \"long description\"]\n"
		"               [-a name public-name type viewable editable width alignment]...\n"
		"       setmime -d type           delete a type (a supertype with its subtypes)\n"
		"       setmime -l [supertype]    list installed types and their descriptions\n"
		"  -a describes one attribute of the type's files, in order; any -a replaces\n"
		"     the attribute information the type had.\n"
		"     type: a type name as addattr takes (string, int32, time, ...)\n"
		"     viewable, editable: true or false; width: pixels (0 or more);\n"
		"     alignment: left, right or center\n");
	return 2;
}

bool
ParseBool(const char* text, bool* value)
{
	for (const char* yes : {"true", "yes", "1"}) {
		if (strcmp(text, yes) == 0)
			return *value = true;
	}
	for (const char* no : {"false", "no", "0"}) {
		if (strcmp(text, no) == 0) {
			*value = false;
			return true;
		}
	}
	return false;
}

bool
ParseAlignment(const char* text, int32* alignment)
{
	const char* names[] = {"left", "right", "center"};
	for (int32 i = 0; i < 3; i++) {
		if (strcmp(text, names[i]) == 0 || (text[0] == char('0' + i) && text[1] == '\0')) {
			*alignment = i;
			return true;
		}
	}
	return false;
}

// Seven words from argv[index] on into the parallel "attr:..." arrays.
bool
AddAttribute(char** words, BMessage* info)
{
	type_code type;
	bool viewable, editable;
	int32 alignment;
	char* end = nullptr;
	errno = 0;
	long width = strtol(words[5], &end, 10);
	if (words[0][0] == '\0') {
		fprintf(stderr, "setmime: an attribute name is empty\n");
		return false;
	}
	if (!platform::TypeForName(words[2], &type)) {
		fprintf(stderr, "setmime: unknown attribute type \"%s\"\n", words[2]);
		return false;
	}
	if (!ParseBool(words[3], &viewable) || !ParseBool(words[4], &editable)) {
		fprintf(stderr, "setmime: viewable and editable are true or false\n");
		return false;
	}
	if (errno != 0 || end == words[5] || *end != '\0' || width < 0 || width > INT32_MAX) {
		fprintf(stderr, "setmime: width \"%s\" is not a number of pixels\n", words[5]);
		return false;
	}
	if (!ParseAlignment(words[6], &alignment)) {
		fprintf(stderr, "setmime: alignment \"%s\" is not left, right or center\n", words[6]);
		return false;
	}
	info->AddString("attr:name", words[0]);
	info->AddString("attr:public_name", words[1]);
	info->AddInt32("attr:type", int32(type));
	info->AddBool("attr:viewable", viewable);
	info->AddBool("attr:editable", editable);
	info->AddInt32("attr:width", int32(width));
	info->AddInt32("attr:alignment", alignment);
	return true;
}

int
List(const char* supertype)
{
	BMessage types;
	status_t status = supertype != nullptr
		? BMimeType::GetInstalledTypes(supertype, &types)
		: BMimeType::GetInstalledTypes(&types);
	if (status != B_OK) {
		fprintf(stderr, "setmime: %s\n", strerror(status));
		return 1;
	}
	const char* type;
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++) {
		char description[B_MIME_TYPE_LENGTH];
		if (BMimeType(type).GetShortDescription(description) == B_OK)
			printf("%s\t%s\n", type, description);
		else
			printf("%s\n", type);
	}
	return 0;
}

}	// namespace


int
main(int argc, char** argv)
{
	if (argc >= 2 && strcmp(argv[1], "-l") == 0) {
		if (argc > 3)
			return Usage();
		return List(argc == 3 ? argv[2] : nullptr);
	}
	if (argc >= 2 && strcmp(argv[1], "-d") == 0) {
		if (argc != 3)
			return Usage();
		BMimeType type(argv[2]);
		status_t status = type.InitCheck();
		if (status == B_OK)
			status = type.Delete();
		if (status != B_OK) {
			fprintf(stderr, "setmime: %s: %s\n", argv[2], strerror(status));
			return 1;
		}
		return 0;
	}
	if (argc < 3 || argv[1][0] == '-')
		return Usage();
	BMimeType type(argv[1]);
	if (type.InitCheck() != B_OK) {
		fprintf(stderr, "setmime: \"%s\" is not a valid type name\n", argv[1]);
		return 1;
	}
	const char* longDescription = nullptr;
	BMessage info;
	bool haveInfo = false;
	for (int i = 3; i < argc;) {
		if (strcmp(argv[i], "-L") == 0 && i + 1 < argc) {
			longDescription = argv[i + 1];
			i += 2;
		} else if (strcmp(argv[i], "-a") == 0 && i + 7 < argc) {
			if (!AddAttribute(argv + i + 1, &info))
				return 1;
			haveInfo = true;
			i += 8;
		} else
			return Usage();
	}
	status_t status = type.SetShortDescription(argv[2]);
	if (status == B_OK && longDescription != nullptr)
		status = type.SetLongDescription(longDescription);
	if (status == B_OK && haveInfo)
		status = type.SetAttrInfo(&info);
	if (status != B_OK) {
		fprintf(stderr, "setmime: %s: %s\n", type.Type(), strerror(status));
		return 1;
	}
	return 0;
}

// setmime: installs a file type in the MIME database, with its descriptions
// and the attributes its files carry; also lists and deletes types, and
// imports the desktop's types.

#include <AttributeText.h>
#include <Message.h>
#include <Mime.h>
#include <TypeConstants.h>

#include <QMimeDatabase>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The type of files that are of no type in particular. Tags, comments,
// origins and ratings sit on files of every type, so its attribute
// information lists them: a saved query of this type ("mkquery -t") shows
// them as columns.
constexpr const char* kGenericType = "application/octet-stream";
// The desktop calls it "unknown", which reads as a fault in a result view's
// Kind column and as a query's file type.
constexpr const char* kGenericDescription = "Generic file";

// Attributes that the desktop's tools write ("user.NAME" on the host):
// file managers' tags and comments, the address that wget --xattr and
// curl --xattr record a download's origin under, and the file managers'
// rating (0 to 10, a half star each); all of them text.
struct DesktopAttribute {
	const char* name;
	const char* publicName;
	bool editable;
	int32 width;
	int32 alignment;	// 0 left, 1 right
};

const DesktopAttribute kDesktopAttributes[] = {
	{"xdg.tags", "Tags", true, 120, 0},
	{"xdg.comment", "Comment", true, 180, 0},
	{"xdg.origin.url", "Origin", false, 220, 0},
	{"baloo.rating", "Rating", true, 50, 1},
};

int
Usage()
{
	fprintf(stderr,
		"usage: setmime type \"short description\" [-L \"long description\"]\n"
		"               [-a name public-name type viewable editable width alignment]...\n"
		"       setmime -d type           delete a type (a supertype with its subtypes)\n"
		"       setmime -l [supertype]    list installed types and their descriptions\n"
		"       setmime --import          install the desktop's file types with their\n"
		"                                 descriptions, and the attributes desktop tools\n"
		"                                 write (tags, comment, origin, rating) as the\n"
		"                                 generic type's; what a type already has stays\n"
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

// Text cut to fit a description, never inside a character.
std::string
Fitting(std::string text)
{
	if (text.size() < B_MIME_TYPE_LENGTH)
		return text;
	size_t end = B_MIME_TYPE_LENGTH - 1;
	while (end > 0 && (uchar(text[end]) & 0xc0) == 0x80)
		end--;
	text.resize(end);
	return text;
}


// Installs the type with this description unless it has one already.
// *described: whether it had.
[[nodiscard]] status_t
FillDescription(BMimeType& type, const std::string& description, bool* described)
{
	char current[B_MIME_TYPE_LENGTH];
	*described = type.GetShortDescription(current) == B_OK && current[0] != '\0';
	if (*described)
		return B_OK;
	if (description.empty()) {
		status_t status = type.Install();
		return status == B_FILE_EXISTS ? B_OK : status;
	}
	return type.SetShortDescription(Fitting(description).c_str());
}


// The desktop tools' attributes as the generic type's, unless it has
// attribute information of its own.
[[nodiscard]] status_t
FillGenericAttrInfo(BMimeType& generic)
{
	BMessage info;
	if (generic.GetAttrInfo(&info) != B_ENTRY_NOT_FOUND)
		return B_OK;
	for (const DesktopAttribute& attribute : kDesktopAttributes) {
		info.AddString("attr:name", attribute.name);
		info.AddString("attr:public_name", attribute.publicName);
		info.AddInt32("attr:type", int32(B_STRING_TYPE));
		info.AddBool("attr:viewable", true);
		info.AddBool("attr:editable", attribute.editable);
		info.AddInt32("attr:width", attribute.width);
		info.AddInt32("attr:alignment", attribute.alignment);
	}
	return generic.SetAttrInfo(&info);
}


// Every type the desktop's database knows, with its comment (in the user's
// language) as the description. Only what is missing is written: a
// description or attribute information already there, set with setmime or
// by an earlier import, is kept, so running it again changes nothing. The
// database keeps no icons or aliases: the icon code asks the desktop for a
// type's icon by its name, and files are typed with the canonical names.
int
Import()
{
	QMimeDatabase database;
	const QList<QMimeType> desktopTypes = database.allMimeTypes();
	int added = 0, kept = 0, refused = 0;
	for (const QMimeType& desktopType : desktopTypes) {
		std::string name = desktopType.name().toStdString();
		BMimeType type(name.c_str());
		if (type.InitCheck() != B_OK) {
			refused++;
			continue;
		}
		std::string description = type == kGenericType
			? kGenericDescription : desktopType.comment().toStdString();
		bool described = false;
		if (status_t status = FillDescription(type, description, &described); status != B_OK) {
			fprintf(stderr, "setmime: %s: %s\n", type.Type(), strerror(status));
			return 1;
		}
		(described ? kept : added)++;
	}

	BMimeType generic(kGenericType);
	bool described = false;
	status_t status = FillDescription(generic, kGenericDescription, &described);
	if (status == B_OK)
		status = FillGenericAttrInfo(generic);
	if (status != B_OK) {
		fprintf(stderr, "setmime: %s: %s\n", kGenericType, strerror(status));
		return 1;
	}
	printf("%d types installed, %d kept as they were", added, kept);
	if (refused > 0)
		printf(", %d with names the database cannot hold left out", refused);
	printf("\n");
	return 0;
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
	if (argc >= 2 && strcmp(argv[1], "--import") == 0) {
		if (argc != 2)
			return Usage();
		return Import();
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

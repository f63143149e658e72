// mkquery: writes a saved query file the way the file manager does, with
// optional column and view state for the result view.
#include <Directory.h>
#include <File.h>
#include <Message.h>
#include <Node.h>
#include <RefusedVolumes.h>
#include <TypeConstants.h>
#include <Volume.h>
#include <VolumeRoster.h>
#include <fs_info.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kQueryType = "application/x-vnd.Be-query";

void
Usage(FILE* out)
{
	fprintf(out,
		"usage: mkquery [options] file predicate\n"
		"Writes the saved query FILE (created or replaced) for PREDICATE.\n"
		"  -v, --volume PATH    a volume to search, named by a path on it (repeatable;\n"
		"                       default: the boot volume)\n"
		"  -a, --all-volumes    store no volumes: every query volume is searched\n"
		"  -t, --type TEXT      the file type's short description (\"_trk/qryinitmime\")\n"
		"  -c, --column SPEC    a visible column, in order (repeatable):\n"
		"                       TITLE:ATTRIBUTE:TYPE:WIDTH[:visible|:hidden]\n"
		"                       ATTRIBUTE is an attribute name or one of name, size,\n"
		"                       modified, created, kind, path, mode; TYPE is a type\n"
		"                       constant (B_STRING_TYPE, B_INT32_TYPE, B_OFF_T_TYPE,\n"
		"                       B_TIME_TYPE, B_DOUBLE_TYPE, ...) or a code like CSTR;\n"
		"                       hidden columns are left out of the stored state\n"
		"  -s, --sort ATTRIBUTE[:descending]   primary sort column\n"
		"      --then ATTRIBUTE  secondary sort column (same direction)\n"
		"example: mkquery -t \"E-mail\" -c Name:name:B_STRING_TYPE:200 \\\n"
		"         -c From:MAIL:from:B_STRING_TYPE:150 -s name mail 'MAIL:from==\"*bob*\"'\n"
		"Attributes with colons work: the type is the second field from the end\n"
		"that names a type, so TITLE:MAIL:from:B_STRING_TYPE:150 is the attribute MAIL:from.\n");
}


struct TypeName {
	const char* name;
	type_code code;
};

constexpr TypeName kTypes[] = {
	{"B_STRING_TYPE", B_STRING_TYPE}, {"B_MIME_STRING_TYPE", B_MIME_STRING_TYPE},
	{"B_INT8_TYPE", B_INT8_TYPE}, {"B_INT16_TYPE", B_INT16_TYPE},
	{"B_INT32_TYPE", B_INT32_TYPE}, {"B_INT64_TYPE", B_INT64_TYPE},
	{"B_UINT8_TYPE", B_UINT8_TYPE}, {"B_UINT16_TYPE", B_UINT16_TYPE},
	{"B_UINT32_TYPE", B_UINT32_TYPE}, {"B_UINT64_TYPE", B_UINT64_TYPE},
	{"B_OFF_T_TYPE", B_OFF_T_TYPE}, {"B_TIME_TYPE", B_TIME_TYPE},
	{"B_FLOAT_TYPE", B_FLOAT_TYPE}, {"B_DOUBLE_TYPE", B_DOUBLE_TYPE},
	{"B_BOOL_TYPE", B_BOOL_TYPE}, {"B_RAW_TYPE", B_RAW_TYPE},
};

bool
ParseType(const std::string& text, type_code* code)
{
	for (const TypeName& type : kTypes) {
		if (text == type.name) {
			*code = type.code;
			return true;
		}
	}
	if (text.size() == 4) {
		*code = (uint32(uint8(text[0])) << 24) | (uint32(uint8(text[1])) << 16)
			| (uint32(uint8(text[2])) << 8) | uint8(text[3]);
		return true;
	}
	return false;
}


// The stat columns by their short names: attribute, title, type.
struct StatColumn {
	const char* shortName;
	const char* attribute;
	const char* title;
	type_code type;
};

constexpr StatColumn kStatColumns[] = {
	{"name", "_stat/name", "Name", B_STRING_TYPE},
	{"size", "_stat/size", "Size", B_OFF_T_TYPE},
	{"modified", "_stat/modified", "Modified", B_TIME_TYPE},
	{"created", "_stat/created", "Created", B_TIME_TYPE},
	{"kind", "BEOS:TYPE", "Kind", B_STRING_TYPE},
	{"path", "_trk/path", "Path", B_STRING_TYPE},
	{"mode", "_stat/mode", "Permissions", B_STRING_TYPE},
};

const StatColumn*
FindStat(const std::string& name)
{
	for (const StatColumn& column : kStatColumns) {
		if (name == column.shortName || name == column.attribute)
			return &column;
	}
	return nullptr;
}


// The file manager's column identity: a rolling hash of the name with the
// type code ORed into its low byte.
uint32
ColumnHash(const char* name, uint32 type)
{
	uint32 hash = 0;
	for (const char* c = name; *c != '\0'; c++) {
		hash = (hash << 7) ^ (hash >> 24);
		hash ^= uint32(int32(int8(*c)));
	}
	hash ^= hash << 12;
	hash &= 0xffffff00;
	return hash | type;
}


struct Column {
	std::string title;
	std::string attribute;
	type_code type = B_STRING_TYPE;
	float width = 100;
	bool visible = true;
	uint32 hash = 0;
	bool isStat = false;
};


std::vector<std::string>
Split(const std::string& text)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (true) {
		const size_t colon = text.find(':', start);
		parts.push_back(text.substr(start, colon - start));
		if (colon == std::string::npos)
			return parts;
		start = colon + 1;
	}
}


bool
ParseColumn(const std::string& spec, Column* column, std::string* error)
{
	std::vector<std::string> parts = Split(spec);
	if (!parts.empty() && (parts.back() == "visible" || parts.back() == "hidden")) {
		column->visible = parts.back() == "visible";
		parts.pop_back();
	}
	if (parts.size() < 4) {
		*error = "expected TITLE:ATTRIBUTE:TYPE:WIDTH";
		return false;
	}
	char* end = nullptr;
	column->width = strtof(parts.back().c_str(), &end);
	if (end == parts.back().c_str() || *end != '\0' || column->width < 0) {
		*error = "bad width \"" + parts.back() + "\"";
		return false;
	}
	parts.pop_back();
	if (!ParseType(parts.back(), &column->type)) {
		*error = "unknown type \"" + parts.back() + "\"";
		return false;
	}
	parts.pop_back();
	column->title = parts.front();
	std::string attribute;
	for (size_t i = 1; i < parts.size(); i++)
		attribute += (i > 1 ? ":" : "") + parts[i];
	if (column->title.empty() || attribute.empty()) {
		*error = "empty title or attribute";
		return false;
	}
	if (const StatColumn* stat = FindStat(attribute)) {
		column->attribute = stat->attribute;
		column->isStat = true;
		column->hash = ColumnHash(column->title.c_str(), column->type);
	} else {
		column->attribute = attribute;
		column->hash = ColumnHash(attribute.c_str(), column->type);
	}
	return true;
}


void
AppendInt32(std::string& out, uint32 value)
{
	for (int i = 0; i < 4; i++)
		out += char(value >> (8 * i));
}


void
AppendBigEndian(std::string& out, uint32 value)
{
	for (int i = 3; i >= 0; i--)
		out += char(value >> (8 * i));
}


// One record of "_trk/columns_le": lengths, width and type in little-endian
// order, the identity with its bytes reversed (as the file manager keeps it).
std::string
ColumnRecord(const Column& column, float offset)
{
	std::string record;
	uint32 offsetBits;
	memcpy(&offsetBits, &offset, 4);
	AppendInt32(record, offsetBits);		// the column's horizontal offset
	AppendInt32(record, 0);					// alignment
	AppendInt32(record, uint32(column.title.size()));
	record += column.title;
	record += '\0';
	AppendInt32(record, 0);
	uint32 widthBits;
	memcpy(&widthBits, &column.width, 4);
	AppendInt32(record, widthBits);
	AppendInt32(record, 0);
	AppendInt32(record, uint32(column.attribute.size()));
	record += column.attribute;
	record += '\0';
	AppendBigEndian(record, column.hash);
	AppendInt32(record, column.type);
	record += char(column.isStat ? 1 : 0);	// a stat field
	record += char(column.isStat ? 0 : 1);	// editable
	return record;
}


struct Sort {
	std::string attribute;
	bool descending = false;
	bool given = false;
};


bool
SortIdentity(const Sort& sort, const std::vector<Column>& columns, uint32* hash,
	type_code* type)
{
	const StatColumn* stat = FindStat(sort.attribute);
	const std::string attribute = stat != nullptr ? stat->attribute : sort.attribute;
	for (const Column& column : columns) {
		if (column.attribute == attribute) {
			*hash = column.hash;
			*type = column.type;
			return true;
		}
	}
	if (stat == nullptr)
		return false;
	*hash = ColumnHash(stat->title, stat->type);
	*type = stat->type;
	return true;
}


[[nodiscard]] status_t
WriteAttr(BNode& node, const char* name, type_code type, const void* data, size_t size)
{
	const ssize_t written = node.WriteAttr(name, type, 0, data, size);
	if (written < 0)
		return status_t(written);
	return size_t(written) == size ? B_OK : B_PARTIAL_WRITE;
}


[[nodiscard]] status_t
VolumesMessage(const std::vector<dev_t>& devices, BMessage* message)
{
	for (const dev_t device : devices) {
		BVolume volume(device);
		BDirectory root;
		time_t created = 0;
		fs_info info;
		status_t status = volume.GetRootDirectory(&root);
		if (status == B_OK)
			status = root.GetCreationTime(&created);
		if (status == B_OK)
			status = fs_stat_dev(device, &info);
		if (status != B_OK)
			return status;
		message->AddInt32("creationDate", int32(created));
		message->AddInt64("capacity", int64(volume.Capacity()));
		message->AddString("deviceName", info.device_name);
		message->AddString("volumeName", info.volume_name);
		message->AddString("fshName", info.fsh_name);
	}
	return B_OK;
}

}	// namespace


int
main(int argc, char** argv)
{
	std::vector<std::string> volumePaths;
	bool allVolumes = false;
	std::string typeDescription;
	std::vector<Column> columns;
	Sort primary, secondary;
	std::vector<const char*> positional;

	for (int i = 1; i < argc; i++) {
		const std::string argument = argv[i];
		const auto value = [&]() -> const char* {
			if (i + 1 >= argc) {
				fprintf(stderr, "mkquery: %s needs a value\n", argv[i]);
				Usage(stderr);
				exit(2);
			}
			return argv[++i];
		};
		if (argument == "-h" || argument == "--help") {
			Usage(stdout);
			return 0;
		} else if (argument == "-v" || argument == "--volume") {
			volumePaths.push_back(value());
		} else if (argument == "-a" || argument == "--all-volumes") {
			allVolumes = true;
		} else if (argument == "-t" || argument == "--type") {
			typeDescription = value();
		} else if (argument == "-c" || argument == "--column") {
			Column column;
			std::string error;
			const char* spec = value();
			if (!ParseColumn(spec, &column, &error)) {
				fprintf(stderr, "mkquery: column \"%s\": %s\n", spec, error.c_str());
				return 2;
			}
			columns.push_back(column);
		} else if (argument == "-s" || argument == "--sort" || argument == "--then") {
			Sort& sort = argument == "--then" ? secondary : primary;
			std::string spec = value();
			for (const char* suffix : {":descending", ":desc"}) {
				const std::string tail = suffix;
				if (spec.size() > tail.size()
					&& spec.compare(spec.size() - tail.size(), tail.size(), tail) == 0) {
					spec.resize(spec.size() - tail.size());
					sort.descending = true;
					break;
				}
			}
			sort.attribute = spec;
			sort.given = true;
		} else if (argument.size() > 1 && argument[0] == '-') {
			fprintf(stderr, "mkquery: unknown option \"%s\"\n", argv[i]);
			Usage(stderr);
			return 2;
		} else
			positional.push_back(argv[i]);
	}
	if (positional.size() != 2 || (allVolumes && !volumePaths.empty())
		|| (secondary.given && !primary.given)) {
		Usage(stderr);
		return 2;
	}
	const char* path = positional[0];
	const char* predicate = positional[1];
	// A volume asked for but refused cannot be stored for the query.
	if (platform::CountRefusedVolumes() > 0)
		return 1;

	std::vector<dev_t> devices;
	for (const std::string& volumePath : volumePaths) {
		const dev_t device = dev_for_path(volumePath.c_str());
		if (int64(device) < 0) {
			fprintf(stderr, "mkquery: %s: %s\n", volumePath.c_str(), strerror(int(device)));
			return 1;
		}
		devices.push_back(device);
	}
	if (volumePaths.empty() && !allVolumes) {
		BVolume boot;
		BVolumeRoster().GetBootVolume(&boot);
		devices.push_back(boot.Device());
	}

	BFile file(path, B_CREATE_FILE | B_WRITE_ONLY | B_ERASE_FILE);
	status_t status = file.InitCheck();
	if (status != B_OK) {
		fprintf(stderr, "mkquery: %s: %s\n", path, strerror(status));
		return 1;
	}
	const std::string type = std::string(kQueryType);
	status = WriteAttr(file, "BEOS:TYPE", B_MIME_STRING_TYPE, type.c_str(), type.size() + 1);
	if (status == B_OK)
		status = WriteAttr(file, "_trk/qrystr", B_STRING_TYPE, predicate, strlen(predicate) + 1);
	if (status == B_OK)
		status = WriteAttr(file, "_trk/qryinitmime", B_STRING_TYPE, typeDescription.c_str(),
			typeDescription.size() + 1);
	if (status == B_OK && !devices.empty()) {
		BMessage volumes(B_OK);
		status = VolumesMessage(devices, &volumes);
		if (status != B_OK) {
			fprintf(stderr, "mkquery: cannot read the volume's facts: %s\n", strerror(status));
			return 1;
		}
		const ssize_t size = volumes.FlattenedSize();
		std::string flat(size_t(size), '\0');
		status = volumes.Flatten(flat.data(), size);
		if (status == B_OK)
			status = WriteAttr(file, "_trk/qryvol1", B_MESSAGE_TYPE, flat.data(), flat.size());
	}
	if (status == B_OK && !columns.empty()) {
		std::string state;
		float offset = 0;
		for (const Column& column : columns) {
			if (!column.visible)
				continue;
			state += ColumnRecord(column, offset);
			offset += column.width + 1;
		}
		status = WriteAttr(file, "_trk/columns_le", B_RAW_TYPE, state.data(), state.size());
	}
	if (status == B_OK && primary.given) {
		uint32 primaryHash = 0, secondaryHash = 0;
		type_code primaryType = 0, secondaryType = 0;
		if (!SortIdentity(primary, columns, &primaryHash, &primaryType)) {
			fprintf(stderr, "mkquery: sort column \"%s\" is not among the columns\n",
				primary.attribute.c_str());
			return 2;
		}
		if (secondary.given
			&& !SortIdentity(secondary, columns, &secondaryHash, &secondaryType)) {
			fprintf(stderr, "mkquery: sort column \"%s\" is not among the columns\n",
				secondary.attribute.c_str());
			return 2;
		}
		std::string state(32, '\0');
		AppendBigEndian(state, primaryHash);
		AppendInt32(state, primaryType);
		AppendBigEndian(state, secondaryHash);
		AppendInt32(state, secondaryType);
		state += char(primary.descending ? 0 : 1);
		status = WriteAttr(file, "_trk/viewstate_le", B_RAW_TYPE, state.data(), state.size());
	}
	if (status != B_OK) {
		fprintf(stderr, "mkquery: %s: cannot write its attributes: %s\n", path, strerror(status));
		return 1;
	}
	return 0;
}

#include "DesktopType.h"

#include <QFile>
#include <QMimeDatabase>

namespace mimesettool {

namespace {

// What the desktop answers when it does not know: a type on these would
// stick and keep a later run from finding the real one.
constexpr const char* kUntellingTypes[] = {
	"application/x-zerosize",
	"application/octet-stream",
};

}	// namespace


std::string
DesktopTypeFor(const std::string& hostPath)
{
	QMimeDatabase database;
	QMimeType type = database.mimeTypeForFile(
		QFile::decodeName(QByteArray::fromStdString(hostPath)), QMimeDatabase::MatchDefault);
	if (!type.isValid())
		return std::string();
	std::string name = type.name().toLower().toStdString();
	for (const char* untelling : kUntellingTypes) {
		if (name == untelling)
			return std::string();
	}
	return name;
}

}	// namespace mimesettool

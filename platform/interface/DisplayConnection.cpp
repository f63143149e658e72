#include <DisplayConnectionPrivate.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<DisplayConnection*> sConnection{nullptr};

}	// namespace


DisplayConnection::~DisplayConnection() = default;


void
SetDisplayConnection(DisplayConnection* connection)
{
	sConnection.store(connection);
}


DisplayConnection*
GetDisplayConnection()
{
	return sConnection.load();
}

}	// namespace platform

#include <Errors.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

TEST(Errors, NamedCodesRoundTripThroughErrno)
{
	struct Case {
		int errnum;
		status_t status;
	} cases[] = {
		{ENOENT, B_ENTRY_NOT_FOUND}, {EEXIST, B_FILE_EXISTS}, {ENAMETOOLONG, B_NAME_TOO_LONG},
		{ENOTDIR, B_NOT_A_DIRECTORY}, {EISDIR, B_IS_A_DIRECTORY},
		{ENOTEMPTY, B_DIRECTORY_NOT_EMPTY}, {ENOSPC, B_DEVICE_FULL}, {EACCES, B_PERMISSION_DENIED},
		{EPERM, B_NOT_ALLOWED}, {ELOOP, B_LINK_LIMIT}, {EOVERFLOW, B_BUFFER_OVERFLOW},
		{ENOTSUP, B_UNSUPPORTED}, {ENOMEM, B_NO_MEMORY}, {EINVAL, B_BAD_VALUE},
		{EBUSY, B_BUSY}, {ETIMEDOUT, B_TIMED_OUT}, {EAGAIN, B_WOULD_BLOCK},
		{E2BIG, B_TOO_MANY_ARGS}, {ERANGE, B_RESULT_NOT_REPRESENTABLE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.errnum);
		EXPECT_EQ(platform::StatusFromErrno(c.errnum), c.status);
		EXPECT_EQ(platform::ErrorToErrno(c.status), c.errnum);
		EXPECT_LT(c.status, 0);
	}
	EXPECT_EQ(platform::StatusFromErrno(0), B_OK);
}


TEST(Errors, UnnamedErrnoKeepsItsIdentityAndIsNeverSuccess)
{
	// EHOSTDOWN has no platform name: it must still come back as itself.
	status_t status = platform::StatusFromErrno(EHOSTDOWN);
	EXPECT_LT(status, 0);
	EXPECT_EQ(platform::ErrorToErrno(status), EHOSTDOWN);
	EXPECT_STREQ(strerror(status), strerror(EHOSTDOWN));
}


TEST(Errors, EveryNamedCodeIsNegativeDistinctAndHasText)
{
	const status_t codes[] = {B_ERROR, B_NO_MEMORY, B_BAD_VALUE, B_NO_INIT, B_BUSY,
		B_TIMED_OUT, B_WOULD_BLOCK, B_BAD_INDEX, B_BAD_TYPE, B_NAME_NOT_FOUND,
		B_MISMATCHED_VALUES, B_BAD_PORT_ID, B_BAD_THREAD_ID, B_BAD_SEM_ID, B_ENTRY_NOT_FOUND,
		B_FILE_EXISTS, B_NAME_TOO_LONG, B_NOT_A_DIRECTORY, B_IS_A_DIRECTORY,
		B_DIRECTORY_NOT_EMPTY, B_DEVICE_FULL, B_PERMISSION_DENIED, B_NOT_ALLOWED, B_LINK_LIMIT,
		B_BUFFER_OVERFLOW, B_UNSUPPORTED, B_IO_ERROR, B_READ_ONLY_DEVICE, B_BAD_REPLY,
		B_LAUNCH_FAILED, B_LAUNCH_FAILED_APP_NOT_FOUND, B_FILE_TOO_LARGE, B_NO_DATA};
	std::set<status_t> seen;
	std::set<std::string> texts;
	for (status_t code : codes) {
		SCOPED_TRACE(code);
		EXPECT_LT(code, 0);
		EXPECT_TRUE(seen.insert(code).second);
		std::string text = strerror(code);
		EXPECT_NE(text, "Unknown error");
		EXPECT_EQ(text.find("Unknown error"), std::string::npos);
		EXPECT_TRUE(texts.insert(text).second) << text;
	}
	EXPECT_STREQ(strerror(B_OK), "No error");
	EXPECT_STREQ(strerror(B_ENTRY_NOT_FOUND), "No such file or directory");
}


TEST(Errors, PositiveErrnoStillReadsAsTheHostText)
{
	// Code that passes errno straight to strerror keeps working.
	EXPECT_STREQ(strerror(ENOENT), "No such file or directory");
}


TEST(TypeConstants, FourCharacterCodesHaveTheFirstCharacterMostSignificant)
{
	EXPECT_EQ(B_STRING_TYPE, 0x43535452u);	// 'CSTR'
	EXPECT_EQ(B_INT8_TYPE, FourCC("BYTE"));
	EXPECT_EQ(B_UINT64_TYPE, FourCC("ULLG"));
	EXPECT_EQ(B_SIZE_T_TYPE, FourCC("SIZT"));
	EXPECT_EQ(B_OFF_T_TYPE, FourCC("OFFT"));
	EXPECT_EQ(B_TIME_TYPE, FourCC("TIME"));
	EXPECT_EQ(B_DOUBLE_TYPE, FourCC("DBLE"));
	EXPECT_EQ(B_RAW_TYPE, FourCC("RAWT"));
	EXPECT_EQ(FourCC("qw02"), 0x71773032u);
}

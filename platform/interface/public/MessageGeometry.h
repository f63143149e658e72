// Points and rects in messages (B_POINT_TYPE: two floats x, y;
// B_RECT_TYPE: four floats left, top, right, bottom), for the input fields
// such as "where".
#pragma once

#include <Message.h>
#include <Point.h>
#include <Rect.h>

#include <cstring>

inline status_t
AddPoint(BMessage* message, const char* name, BPoint point)
{
	float data[2] = {point.x, point.y};
	return message->AddData(name, B_POINT_TYPE, data, sizeof(data));
}


inline status_t
FindPoint(const BMessage* message, const char* name, int32 index, BPoint* point)
{
	const void* data;
	ssize_t size;
	status_t status = message->FindData(name, B_POINT_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	if (size != ssize_t(2 * sizeof(float)))
		return B_BAD_DATA;
	float values[2];
	memcpy(values, data, sizeof(values));
	point->Set(values[0], values[1]);
	return B_OK;
}


inline status_t
FindPoint(const BMessage* message, const char* name, BPoint* point)
{
	return FindPoint(message, name, 0, point);
}


inline status_t
ReplacePoint(BMessage* message, const char* name, BPoint point)
{
	float data[2] = {point.x, point.y};
	return message->ReplaceData(name, B_POINT_TYPE, data, sizeof(data));
}


inline status_t
AddRect(BMessage* message, const char* name, BRect rect)
{
	float data[4] = {rect.left, rect.top, rect.right, rect.bottom};
	return message->AddData(name, B_RECT_TYPE, data, sizeof(data));
}


inline status_t
FindRect(const BMessage* message, const char* name, int32 index, BRect* rect)
{
	const void* data;
	ssize_t size;
	status_t status = message->FindData(name, B_RECT_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	if (size != ssize_t(4 * sizeof(float)))
		return B_BAD_DATA;
	float values[4];
	memcpy(values, data, sizeof(values));
	rect->Set(values[0], values[1], values[2], values[3]);
	return B_OK;
}


inline status_t
FindRect(const BMessage* message, const char* name, BRect* rect)
{
	return FindRect(message, name, 0, rect);
}

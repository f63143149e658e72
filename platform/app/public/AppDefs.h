// The message codes the kits exchange: application, window, input and data.
#pragma once

#include <SupportDefs.h>

enum : uint32 {
	// Application and looper life.
	B_QUIT_REQUESTED = FourCC("_QRQ"),
	B_READY_TO_RUN = FourCC("_RTR"),
	B_ABOUT_REQUESTED = FourCC("_ABR"),
	B_ARGV_RECEIVED = FourCC("_ARG"),
	B_REFS_RECEIVED = FourCC("_RRC"),
	B_APP_ACTIVATED = FourCC("_AAC"),
	B_PULSE = FourCC("_PUL"),
	B_SILENT_RELAUNCH = FourCC("_SRL"),

	// Replies.
	B_REPLY = FourCC("RPLY"),
	B_NO_REPLY = FourCC("NONE"),
	B_MESSAGE_NOT_UNDERSTOOD = FourCC("_MNU"),

	// Storage notifications.
	B_NODE_MONITOR = FourCC("NDMN"),
	B_QUERY_UPDATE = FourCC("QUPD"),

	// Input.
	B_MOUSE_DOWN = FourCC("_MDN"),
	B_MOUSE_UP = FourCC("_MUP"),
	B_MOUSE_MOVED = FourCC("_MMV"),
	B_MOUSE_WHEEL_CHANGED = FourCC("_MWC"),
	B_KEY_DOWN = FourCC("_KYD"),
	B_KEY_UP = FourCC("_KYU"),
	B_UNMAPPED_KEY_DOWN = FourCC("_UKD"),
	B_UNMAPPED_KEY_UP = FourCC("_UKU"),
	B_MODIFIERS_CHANGED = FourCC("_MCH"),

	// Windows and views.
	B_WINDOW_RESIZED = FourCC("_WRS"),
	B_WINDOW_MOVED = FourCC("_WMV"),
	B_WINDOW_ACTIVATED = FourCC("_ACT"),
	B_VIEW_RESIZED = FourCC("_VRS"),
	B_VIEW_MOVED = FourCC("_VMV"),
	B_ZOOM = FourCC("_WZM"),
	B_MINIMIZE = FourCC("_WMN"),
	B_SCREEN_CHANGED = FourCC("_SCH"),
	B_WORKSPACE_ACTIVATED = FourCC("_WAC"),
	B_WORKSPACES_CHANGED = FourCC("_WCG"),
	// Asks a window to redraw what is invalid (posted by the display server
	// when the host window was exposed).
	B_INVALIDATE = FourCC("_INV"),

	// Controls and commands.
	B_CONTROL_INVOKED = FourCC("CIVK"),
	B_CONTROL_MODIFIED = FourCC("CMOD"),
	B_CANCEL = FourCC("_CNC"),
	B_SIMPLE_DATA = FourCC("DATA"),
	B_MIME_DATA = FourCC("MIME"),
	B_ARCHIVED_OBJECT = FourCC("ARCV"),
	B_CUT = FourCC("CCUT"),
	B_COPY = FourCC("COPY"),
	B_PASTE = FourCC("PSTE"),
	B_SELECT_ALL = FourCC("SALL"),
	B_UNDO = FourCC("UNDO"),
	B_REDO = FourCC("REDO"),
};

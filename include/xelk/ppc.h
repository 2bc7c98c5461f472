// The task kernel that the modules and their hosts share: tasks, message ports, messages,
// memory, module objects and calls from a module task back into the host's thread.
// One instance per process (libxelkppc.so).
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "xelk/c_declarations.h"
#include "xelk/tags.h"

XELK_BEGIN_C_DECLS

typedef struct PPCPort PPCPort;
typedef struct PPCMessage PPCMessage;
typedef struct PPCTask PPCTask;
typedef struct PPCObject PPCObject;

// An entry of a module's exported function table: it receives the eight argument words of a
// call message and returns the result word.
typedef uintptr_t (*PPCFunction)(const uintptr_t* arguments);
// The routine a task begins in; the task ends when it returns.
typedef uintptr_t (*PPCTaskEntry)(void);
// A routine that runs on the host's thread on behalf of a module task.
typedef uintptr_t (*PPCHostRoutine)(uintptr_t argument);

enum XELK_ENUM_TYPE(uint32_t) {
  // Tags of PPCCreateTask; the first, third and fourth are also attributes of PPCGetTaskAttr.
  PPCTASKTAG_NAME = 0x80020002,
  PPCTASKTAG_STACKSIZE = 0x8002000D,
  PPCTASKTAG_MSGPORT = 0x80020014,
  PPCTASKTAG_STARTUP_MSG = 0x80020015,
  PPCTASKTAG_STARTUP_MSGDATA = 0x80020016,
  PPCTASKTAG_STARTUP_MSGLENGTH = 0x80020017,
  PPCTASKTAG_STARTUP_MSGID = 0x80020018,
  // The routine the new task begins in; without it, the module object's task entry.
  PPCTASKTAG_ENTRY = 0x800200F0,

  // Attributes of PPCGetMessageAttr.
  PPCMSGATTR_DATA = 0x80025000,
  PPCMSGATTR_LENGTH = 0x80025001,  // the data length its sender gave
  // A word its replier leaves beside the data (PPCSetMessageAttr); sending clears it.
  PPCMSGATTR_STATUS = 0x800250F0,

  // The status of a message that the kernel sent back unread because its port was deleted.
  PPCMSGSTATUS_UNDELIVERED = 0xFFFFFFFF,
};

// Ports. A port may be deleted only while no message waits on it; false otherwise.
PPCPort* PPCCreatePort(void);
bool PPCDeletePort(PPCPort* port);

// Messages. A message carries a data address, a length and an identifier while it travels;
// a reply puts it back on its reply port. Sending fails (false) for a null port, message or
// data address, or for a message that is already on a port.
PPCMessage* PPCCreateMessage(PPCPort* replyPort, uint32_t length);
void PPCDeleteMessage(PPCMessage* message);
bool PPCSendMessage(PPCPort* port, PPCMessage* message, void* data, uint32_t length, uint32_t id);
void PPCReplyMessage(PPCMessage* message);
uintptr_t PPCGetMessageAttr(PPCMessage* message, uint32_t attribute);
// Sets PPCMSGATTR_STATUS, the only settable attribute; false for any other or a null message.
bool PPCSetMessageAttr(PPCMessage* message, uint32_t attribute, uintptr_t value);

// Waiting. Both return once the port holds a message (the timed form returns false when the
// time ran out first). A host thread that waits also runs the host routines that its module
// tasks post with PPCCallM68k.
void PPCWaitPort(PPCPort* port);
bool PPCWaitPortFor(PPCPort* port, uint32_t milliseconds);
PPCMessage* PPCGetMessage(PPCPort* port);

// Tasks. A task runs on a thread of its own. When it ends, its port is deleted (messages still
// waiting there go back to their reply ports unread, with status PPCMSGSTATUS_UNDELIVERED) and
// its start-up message returns to its reply port with its data unchanged. A task handle is
// valid until then. A task keeps the module object it was created from loaded until it ends.
// Creating a task fails (null) when it has no entry routine, when the thread cannot be started
// or when the task limit is reached.
PPCTask* PPCCreateTask(PPCObject* object, const TagItem* tags);
// At most `count` tasks created by PPCCreateTask run at once; 0, the default, sets no limit.
void PPCSetTaskLimit(uint32_t count);
uintptr_t PPCGetTaskAttr(uint32_t attribute);  // of the calling task; 0 when it has none
PPCPort* PPCGetTaskPort(PPCTask* task);

// Runs `routine(argument)` on the thread of the host that started the calling task, the next
// time that host waits on a port, and returns its result. On a host thread the routine runs at
// once; when the host thread has ended the result is 0.
uintptr_t PPCCallM68k(PPCHostRoutine routine, uintptr_t argument);

// Memory: zero-filled blocks aligned to 32 bytes.
void* PPCAllocVec(size_t size, uint32_t attributes);
void PPCFreeVec(void* block);

// Makes everything written so far visible to every task before the next reply.
void PPCCacheFlushAll(void);

// Module objects: a module's shared object with its function table and task entry.
// Unloading drops the caller's hold: the shared object goes once no task created from it runs.
PPCObject* PPCLoadObject(const char* path);
void PPCUnLoadObject(PPCObject* object);
const PPCFunction* PPCGetObjectFunctionTable(PPCObject* object);
// Why the last PPCLoadObject of this thread failed.
const char* PPCGetLoadError(void);

XELK_END_C_DECLS

// Tasks: each runs on a thread of its own, with an optional port and a start-up message.
#include <pthread.h>

#include <algorithm>

#include "platform/kernel.h"

namespace xelk::kernel {
namespace {

// Host tasks are retired when their thread ends: routines still posted to them get result 0.
void retireHost(PPCTask& host) {
  std::lock_guard held(lock());
  host.alive = false;
  for (HostCall* call : host.hostCalls) {
    call->done = true;
    call->caller->wake.notify_all();
  }
  host.hostCalls.clear();
}

struct CurrentTask {
  std::shared_ptr<PPCTask> task;
  ~CurrentTask() {
    if (task && task->isHost()) retireHost(*task);
  }
};

thread_local CurrentTask current;

// Every task gets at least this much stack: the tag's figure was sized for another processor,
// and instrumented builds need several times more.
constexpr size_t kMinimumStack = size_t{1} << 20;

// Tasks created and not yet ended, and the most there may be (0: no limit); under the lock.
uint32_t runningTasks = 0;
uint32_t taskLimit = 0;

// Undoes what PPCCreateTask took for a task whose thread never ran or has finished its entry;
// the lock is held.
void unregisterTask(PPCTask& task) {
  if (task.port != nullptr) {
    destroyPort(task.port);
    task.port = nullptr;
  }
  --runningTasks;
}

void endTask(PPCTask& task) {
  PPCMessage* startup;
  {
    std::lock_guard held(lock());
    unregisterTask(task);
    startup = task.startupMessage;
  }
  if (startup != nullptr) PPCReplyMessage(startup);
}

void* runTask(void* started) {
  auto* holder = static_cast<std::shared_ptr<PPCTask>*>(started);
  std::shared_ptr<PPCTask> task = std::move(*holder);
  delete holder;
  adoptTask(task);
  task->entry();
  endTask(*task);
  releaseCurrentTask();
  // Last: whoever waited for the task's end may have unloaded the module meanwhile.
  releaseObject(task->object);
  return nullptr;
}

}  // namespace

PPCTask& currentTask() {
  if (!current.task) current.task = std::make_shared<PPCTask>();
  return *current.task;
}

void adoptTask(std::shared_ptr<PPCTask> task) { current.task = std::move(task); }

void releaseCurrentTask() { current.task.reset(); }

}  // namespace xelk::kernel

using namespace xelk::kernel;

extern "C" {

PPCTask* PPCCreateTask(PPCObject* object, const TagItem* tags) {
  auto entry = reinterpret_cast<PPCTaskEntry>(GetTagData(
      PPCTASKTAG_ENTRY, reinterpret_cast<uintptr_t>(object ? object->taskEntry : nullptr), tags));
  if (entry == nullptr) return nullptr;

  auto task = std::make_shared<PPCTask>();
  task->entry = entry;
  if (auto* name = reinterpret_cast<const char*>(GetTagData(PPCTASKTAG_NAME, 0, tags))) {
    task->name = name;
  }
  task->startupMessage = reinterpret_cast<PPCMessage*>(GetTagData(PPCTASKTAG_STARTUP_MSG, 0, tags));
  task->startupData = GetTagData(PPCTASKTAG_STARTUP_MSGDATA, 0, tags);
  task->startupLength = static_cast<uint32_t>(GetTagData(PPCTASKTAG_STARTUP_MSGLENGTH, 0, tags));
  task->startupId = static_cast<uint32_t>(GetTagData(PPCTASKTAG_STARTUP_MSGID, 0, tags));
  PPCTask& creator = currentTask();
  {
    std::lock_guard held(lock());
    if (taskLimit != 0 && runningTasks >= taskLimit) return nullptr;
    ++runningTasks;
    if ((GetTagData(PPCTASKTAG_MSGPORT, 0, tags) & 0xFFFF) != 0) task->port = createPort();
    if (PPCMessage* startup = task->startupMessage) {
      startup->data = reinterpret_cast<void*>(task->startupData);
      startup->length = task->startupLength;
      startup->id = task->startupId;
    }
    task->object = object;
    holdObject(object);
  }
  task->host = creator.isHost() ? creator.shared_from_this() : creator.host;

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  size_t stack = std::max<size_t>(GetTagData(PPCTASKTAG_STACKSIZE, 0, tags), kMinimumStack);
  pthread_attr_setstacksize(&attributes, stack);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  PPCTask* handle = task.get();
  auto* started = new std::shared_ptr<PPCTask>(std::move(task));
  pthread_t thread;
  int failed = pthread_create(&thread, &attributes, runTask, started);
  pthread_attr_destroy(&attributes);
  if (failed != 0) {
    {
      std::lock_guard held(lock());
      unregisterTask(**started);
    }
    releaseObject(object);
    delete started;
    return nullptr;
  }
  return handle;
}

void PPCSetTaskLimit(uint32_t count) {
  std::lock_guard held(lock());
  taskLimit = count;
}

uintptr_t PPCGetTaskAttr(uint32_t attribute) {
  PPCTask& self = currentTask();
  std::lock_guard held(lock());
  switch (attribute) {
    case PPCTASKTAG_MSGPORT:
      return reinterpret_cast<uintptr_t>(self.port);
    case PPCTASKTAG_STARTUP_MSGDATA:
      return self.startupData;
    case PPCTASKTAG_STARTUP_MSGLENGTH:
      return self.startupLength;
    case PPCTASKTAG_NAME:
      return reinterpret_cast<uintptr_t>(self.name.c_str());
    default:
      return 0;
  }
}

PPCPort* PPCGetTaskPort(PPCTask* task) {
  if (task == nullptr) return nullptr;
  std::lock_guard held(lock());
  return task->port;
}

}  // extern "C"

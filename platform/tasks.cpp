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

void endTask(PPCTask& task) {
  PPCMessage* startup;
  {
    std::lock_guard held(lock());
    if (task.port != nullptr) {
      // Messages still waiting are never answered; they belong to their senders.
      destroyPort(task.port);
      task.port = nullptr;
    }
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
  if (PPCMessage* startup = task->startupMessage) {
    std::lock_guard held(lock());
    startup->data = reinterpret_cast<void*>(task->startupData);
    startup->length = task->startupLength;
    startup->id = task->startupId;
  }
  if ((GetTagData(PPCTASKTAG_MSGPORT, 0, tags) & 0xFFFF) != 0) task->port = PPCCreatePort();
  PPCTask& creator = currentTask();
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
    if ((*started)->port != nullptr) PPCDeletePort((*started)->port);
    delete started;
    return nullptr;
  }
  return handle;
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

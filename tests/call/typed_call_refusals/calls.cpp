// One typed call per case: the accepted one and those XELK_CALL must refuse.
#include "xelk/map.h"
#include "xelk/typed_call.h"

// Declared, but in no module's table.
int32_t XELK_NotInAnyTable(int32_t value);

void call(xelk::ModuleHost& engine, const TagItem* tags) {
#if defined(CASE_accepted)
  XELK_CALL(engine, XELK_LoadMapA, tags);
#elif defined(CASE_too_few)
  XELK_CALL(engine, XELK_LoadMapA);
#elif defined(CASE_too_many)
  XELK_CALL_ASYNC(engine, XELK_LoadMapA, tags, 1);
#elif defined(CASE_wrong_type)
  XELK_CALL(engine, XELK_LoadMapA, 42);
#elif defined(CASE_unknown_name)
  XELK_CALL(engine, XELK_NotInAnyTable, 1);
#endif
  (void)tags;
}

// The RGB15 members and selectors: each member is the family template instantiated for the
// identity its name spells, flattened into one function so that set-up, row walk and span loop
// are compiled together with no calls between them; each selector draws with the variant its
// owner's field picks.
#include "raster/face_families.h"
#include "raster/rgb15/rgb15_face.h"
#include "raster/rgb15/rgb15_member_names.h"
#include "raster/variant_selectors.h"
#include "xelk/rgb15_faces.h"

#define XELK_DEFINE_RGB15_MEMBER(name, variant)                                 \
  [[gnu::flatten]] void XELK_RGB15##name##Face##variant(Face* face) {           \
    rgb15::drawFace<rgb15MemberOfName("XELK_RGB15" #name "Face" #variant)>(face); \
  }
XELK_RGB15_MEMBER_FACES(XELK_DEFINE_RGB15_MEMBER)
#undef XELK_DEFINE_RGB15_MEMBER

#define XELK_DEFINE_RGB15_SELECTOR(name)                                                \
  void XELK_RGB15##name##Face(Face* face) {                                             \
    selectVariant<rgb15MemberOfName("XELK_RGB15" #name "Face"),                         \
                  FaceFamily<FaceFamilyId::RGB15>>(face);                               \
  }
XELK_RGB15_SELECTOR_FACES(XELK_DEFINE_RGB15_SELECTOR)
#undef XELK_DEFINE_RGB15_SELECTOR

/* What the headers of the C interface share. Read as C++, their functions and variables get C
   linkage (unmangled names, as C programs and other languages' foreign-function interfaces
   call them); their enumerations keep the 32-bit type they have in C++. */
#pragma once

#ifdef __cplusplus
#define XELK_BEGIN_C_DECLS extern "C" {
#define XELK_END_C_DECLS }
/* The enumeration's underlying type: enum XELK_ENUM_TYPE(uint32_t) { ... }. In C an
   enumeration is an int-sized type; tag values above INT_MAX are the compilers' extension. */
#define XELK_ENUM_TYPE(type) : type
#else
#define XELK_BEGIN_C_DECLS
#define XELK_END_C_DECLS
#define XELK_ENUM_TYPE(type)
#endif

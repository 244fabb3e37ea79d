// CObject with run-time class records: IsKindOf, RUNTIME_CLASS, dynamic creation.
#pragma once

#include "core/Types.h"

class CObject;

// One static record exists per class, so records are compared by address and not by name.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  // Null only for the root, which ends the walk in IsDerivedFrom.
  CRuntimeClass* m_pBaseClass;

  // Gives null for a class declared without dynamic creation. The caller owns the new object.
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  BOOL IsSerializable() const { return FALSE; }
  virtual void AssertValid() const {}

  static CRuntimeClass classCObject;

 protected:
  // Protected, so that only derived classes can be created or copied.
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so a class must state its own access again after it.
#define DECLARE_DYNAMIC(class_name)                 \
 public:                                            \
  static CRuntimeClass class##class_name;           \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// Takes only the address of the base record, so the order in which source files are initialized
// doesn't matter.
#define QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                           \
  CRuntimeClass class_name::class##class_name = {#class_name, (int)sizeof(class class_name),     \
                                                 0xFFFF, pfnNew, RUNTIME_CLASS(base_class_name)}; \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

// The class needs a default constructor for CreateObject.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                  \
  CObject* class_name::CreateObject() { return new class_name; }          \
  QV_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)

// Adds nothing to dynamic creation; wSchema isn't stored.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema) \
  IMPLEMENT_DYNCREATE(class_name, base_class_name)

// Evaluates object more than once, so pass an expression without side effects.
#define DYNAMIC_DOWNCAST(class_name, object) \
  ((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : nullptr)
// Makes no check; the caller must already know the type.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))

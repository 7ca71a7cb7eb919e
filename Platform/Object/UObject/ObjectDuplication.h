// DuplicateObject: a copy of an object of the same class under another outer, with its reflected
// properties copied (instanced subobjects copied as new subobjects of the copy, other references kept).
// The source's PreDuplicate runs first, the copy's PostDuplicate(bDuplicateForPIE) last.
// Null for a null source or when the copy cannot be made (a taken name); the error is logged.
//
// Game thread only.
#pragma once

#include "Core/String/Name.h"

class UObject;

UObject* StaticDuplicateObject(const UObject* SourceObject, UObject* DestOuter, FName DestName = NAME_None, bool bDuplicateForPIE = false);

template <class T>
T* DuplicateObject(const T* SourceObject, UObject* Outer, FName Name = NAME_None)
{
	return static_cast<T*>(StaticDuplicateObject(SourceObject, Outer, Name));
}

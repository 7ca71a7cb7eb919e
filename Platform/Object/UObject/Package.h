// UPackage: the outermost object of an asset ("/Game/Folder/Name") or of transient objects
// ("/Engine/Transient"). A package is made with CreatePackage and has no outer.
// A package remembers whether it has unsaved changes (its dirty flag, set by MarkPackageDirty).
// Leaves out: package files, loading and saving of packages as such.
#pragma once

#include "Object/UObject/Object.h"

class UPackage : public UObject
{
	KCLASS(UPackage, UObject, KCLASS_PACKAGE("CoreUObject"))

public:
	void SetDirtyFlag(bool bInIsDirty) { bDirty = bInIsDirty; }
	[[nodiscard]] bool IsDirty() const { return bDirty; }

private:
	bool bDirty = false;
};

// The package of that long name ("/Game/Folder/Name"), made when it does not exist yet. Null (and an
// error in the log) when the name is not a valid long package name. Thread-safe.
UPackage* CreatePackage(const FString& LongPackageName);
// The package objects made without an outer go into.
UPackage* GetTransientPackage();

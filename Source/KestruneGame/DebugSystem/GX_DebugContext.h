// FGX_DebugContext: the object-and-category pair that debug output is tagged with. The object is
// held weakly; the context is valid while the object lives and the category is set.
#pragma once

#include "Core/String/Name.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

struct FGX_DebugContext
{
	KSTRUCT(FGX_DebugContext)

	FGX_DebugContext() = default;
	FGX_DebugContext(const UObject* InContextObject, FName InCategory)
		: ContextObject(const_cast<UObject*>(InContextObject))
		, Category(InCategory)
	{
	}

	bool IsValid() const { return ContextObject.IsValid() && !Category.IsNone(); }

	UObject* GetContextObject() const { return ContextObject.Get(); }
	FName GetCategory() const { return Category; }

	bool operator==(const FGX_DebugContext& Other) const
	{
		return ContextObject == Other.ContextObject && Category == Other.Category;
	}

private:
	TWeakObjectPtr<UObject> ContextObject;
	FName Category;
};

// TScriptInterface<I>: an object together with its interface pointer, as gameplay code passes
// interface-implementing objects around. Holding an object that does not implement I leaves the
// interface pointer null (GetInterface) while GetObject still answers the object.
#pragma once

#include "Object/UObject/Object.h"

#include <cstddef>

template <typename InterfaceType>
class TScriptInterface
{
public:
	TScriptInterface() = default;
	TScriptInterface(std::nullptr_t) {}
	TScriptInterface(UObject* InObject) { SetObject(InObject); }
	template <typename U, typename = std::enable_if_t<std::is_base_of_v<UObject, U>>>
	TScriptInterface(U* InObject) { SetObject(InObject); }

	void SetObject(UObject* InObject)
	{
		Object = InObject;
		Interface = InObject ? dynamic_cast<InterfaceType*>(InObject) : nullptr;
	}

	[[nodiscard]] UObject* GetObject() const { return Object; }
	[[nodiscard]] InterfaceType* GetInterface() const { return Interface; }
	InterfaceType* operator->() const { return Interface; }
	InterfaceType& operator*() const { return *Interface; }
	explicit operator bool() const { return Interface != nullptr; }

	bool operator==(const TScriptInterface& Other) const { return Object == Other.Object; }
	bool operator==(std::nullptr_t) const { return Object == nullptr; }

private:
	UObject* Object = nullptr;
	InterfaceType* Interface = nullptr;
};

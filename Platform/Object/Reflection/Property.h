// FProperty: the descriptor of one reflected member of a class or struct — its name, its kind, its flags,
// the replication condition and rep-notify function, and typed access to its value.
//
// A descriptor is built from a member pointer by the class and struct descriptor macros (see
// UObject/Class.h); code never creates one by hand. Values are reached through the "container": the
// UObject for a class's property, the struct instance for a struct's. Every value kind carries a table of
// type-erased operations (construct, copy, compare, element access) generated for its C++ type, which the
// JSON and text codecs, config loading, saving and replication use.
//
// Descriptors are immutable after their class is built and may be read from any thread.
// Leaves out: sets, fixed-size C arrays, delegates as properties, metadata used only by editors.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Templates/Function.h"
#include "Object/UObject/ObjectMacros.h"
#include "Object/UObject/SoftObjectPath.h"

#include <atomic>
#include <memory>

class UObject;
class UClass;
class UScriptStruct;
class UEnum;

enum class EPropertyKind : uint8
{
	Bool,
	Int8,
	Int16,
	Int32,
	Int64,
	UInt8,
	UInt16,
	UInt32,
	UInt64,
	Float,
	Double,
	String,
	Name,
	Text,
	// An enum stored as its underlying integer.
	Enum,
	// A struct with its own descriptor (UScriptStruct).
	Struct,
	// A hard object reference: T* or TObjectPtr<T>.
	Object,
	WeakObject,
	SoftObject,
	SoftClass,
	// A class reference: UClass* or TSubclassOf<T>.
	Class,
	Array,
	Map,
};

// Readable name of a kind ("Int32", "Struct", ...), for messages.
const TCHAR* LexToString(EPropertyKind Kind);

// Operations on a value of one C++ type. The entries a kind does not use are null.
struct FPropertyValueOps
{
	int32 Size = 0;
	int32 Alignment = 1;
	// Identifies the C++ type, so typed access can refuse a wrong T.
	const void* TypeId = nullptr;

	void (*Construct)(void* Value) = nullptr;
	void (*Destruct)(void* Value) = nullptr;
	void (*Copy)(void* Dest, const void* Src) = nullptr;
	// Null when the type has no operator==; the property then compares member by member or element by element.
	bool (*Equals)(const void* A, const void* B) = nullptr;

	// Enum
	int64 (*GetEnumValue)(const void* Value) = nullptr;
	void (*SetEnumValue)(void* Value, int64 NewValue) = nullptr;

	// Object and WeakObject: get the referenced object; set it (the caller has checked the class).
	UObject* (*GetObject)(const void* Value) = nullptr;
	void (*SetObject)(void* Value, UObject* NewValue) = nullptr;

	// Class
	UClass* (*GetClass)(const void* Value) = nullptr;
	void (*SetClass)(void* Value, UClass* NewValue) = nullptr;

	// SoftObject and SoftClass
	FSoftObjectPath (*GetSoftPath)(const void* Value) = nullptr;
	void (*SetSoftPath)(void* Value, const FSoftObjectPath& NewValue) = nullptr;

	// Array
	int32 (*ArrayNum)(const void* Array) = nullptr;
	void* (*ArrayData)(void* Array) = nullptr;
	// Grows with default-constructed elements or shrinks from the end.
	void (*ArrayResize)(void* Array, int32 NewNum) = nullptr;

	// Map
	int32 (*MapNum)(const void* Map) = nullptr;
	void (*MapForEach)(const void* Map, const TFunction<void(const void* Key, const void* Value)>& Visit) = nullptr;
	const void* (*MapFind)(const void* Map, const void* Key) = nullptr;
	void* (*MapFindOrAdd)(void* Map, const void* Key) = nullptr;
	void (*MapEmpty)(void* Map) = nullptr;
};

class FProperty
{
public:
	FProperty(FName InName, EPropertyKind InKind, const FPropertyValueOps* InOps);
	FProperty(const FProperty&) = delete;
	FProperty& operator=(const FProperty&) = delete;

	[[nodiscard]] FName GetFName() const { return Name; }
	[[nodiscard]] FString GetName() const;
	[[nodiscard]] EPropertyKind GetKind() const { return Kind; }
	[[nodiscard]] const FPropertyValueOps& GetOps() const { return *Ops; }
	[[nodiscard]] int32 GetElementSize() const { return Ops->Size; }

	[[nodiscard]] EPropertyFlags GetPropertyFlags() const { return PropertyFlags; }
	[[nodiscard]] bool HasAnyPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) != CPF_None; }
	[[nodiscard]] bool HasAllPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) == Flags; }

	// Replication: condition, notify condition and the rep-notify function (CPF_RepNotify).
	[[nodiscard]] ELifetimeCondition GetRepCondition() const { return RepCondition; }
	[[nodiscard]] ELifetimeRepNotifyCondition GetRepNotifyCondition() const { return RepNotifyCondition; }
	[[nodiscard]] FName GetRepNotifyFunc() const { return RepNotifyFunc; }
	[[nodiscard]] bool HasRepNotify() const { return RepNotify != nullptr; }
	// Calls the rep-notify function on Object; OldValue is the value before the update (a function that
	// takes no argument ignores it). Game thread.
	void CallRepNotify(UObject* Object, const void* OldValue) const;

	// Kind-specific descriptors.
	[[nodiscard]] const UScriptStruct* GetStruct() const;   // Struct
	[[nodiscard]] UClass* GetPropertyClass() const;         // Object, WeakObject, SoftObject; and the meta class of Class, SoftClass
	[[nodiscard]] const FProperty* GetInner() const { return Inner.get(); }          // Array element, Map key
	[[nodiscard]] const FProperty* GetValueProperty() const { return ValueProp.get(); } // Map value
	[[nodiscard]] const UEnum* GetEnum() const;             // Enum; null when the enum registers no names

	// Numeric kinds (Bool, integers, Float, Double, Enum).
	[[nodiscard]] bool IsNumeric() const;
	[[nodiscard]] bool IsInteger() const;

	// Value access. The container is the UObject (for a class's property) or the struct instance.
	[[nodiscard]] void* ContainerPtrToValuePtr(void* Container) const { return Accessor(Container); }
	[[nodiscard]] const void* ContainerPtrToValuePtr(const void* Container) const { return Accessor(const_cast<void*>(Container)); }

	// Typed access: null (or false) when T is not the property's C++ type.
	template <typename T>
	[[nodiscard]] T* ContainerPtrToValuePtr(void* Container) const
	{
		return IsOfType<T>() ? static_cast<T*>(Accessor(Container)) : nullptr;
	}
	template <typename T>
	[[nodiscard]] const T* ContainerPtrToValuePtr(const void* Container) const
	{
		return IsOfType<T>() ? static_cast<const T*>(Accessor(const_cast<void*>(Container))) : nullptr;
	}
	template <typename T>
	bool GetValue_InContainer(const void* Container, T& OutValue) const
	{
		if (const T* Value = ContainerPtrToValuePtr<T>(Container))
		{
			OutValue = *Value;
			return true;
		}
		return false;
	}
	template <typename T>
	bool SetValue_InContainer(void* Container, const T& NewValue) const
	{
		if (T* Value = ContainerPtrToValuePtr<T>(Container))
		{
			*Value = NewValue;
			return true;
		}
		return false;
	}
	template <typename T>
	[[nodiscard]] bool IsOfType() const;

	// Type-erased value operations on a value pointer (not a container).
	void InitializeValue(void* Value) const { Ops->Construct(Value); }
	void DestroyValue(void* Value) const { Ops->Destruct(Value); }
	void CopyValue(void* Dest, const void* Src) const { Ops->Copy(Dest, Src); }
	[[nodiscard]] bool Identical(const void* A, const void* B) const;

	// Numbers as double / int64 for the numeric kinds (false for the others or when out of range on set).
	bool GetNumericValue(const void* Value, double& Out) const;
	bool GetIntegerValue(const void* Value, int64& Out) const;
	bool SetIntegerValue(void* Value, int64 NewValue) const;
	bool SetUnsignedValue(void* Value, uint64 NewValue) const;
	bool SetFloatingValue(void* Value, double NewValue) const;

	// Object-like kinds.
	[[nodiscard]] UObject* GetObjectValue(const void* Value) const;
	// Refuses (returns false) an object that is not of the property class.
	bool SetObjectValue(void* Value, UObject* NewValue) const;
	[[nodiscard]] UClass* GetClassValue(const void* Value) const;
	// Refuses a class that is not a child of the meta class.
	bool SetClassValue(void* Value, UClass* NewValue) const;
	[[nodiscard]] FSoftObjectPath GetSoftPathValue(const void* Value) const;
	void SetSoftPathValue(void* Value, const FSoftObjectPath& NewValue) const;

	// Arrays.
	[[nodiscard]] int32 ArrayNum(const void* Array) const { return Ops->ArrayNum(Array); }
	[[nodiscard]] void* ArrayElement(void* Array, int32 Index) const;
	[[nodiscard]] const void* ArrayElement(const void* Array, int32 Index) const { return ArrayElement(const_cast<void*>(Array), Index); }
	void ArrayResize(void* Array, int32 NewNum) const { Ops->ArrayResize(Array, NewNum); }

	// Maps.
	[[nodiscard]] int32 MapNum(const void* Map) const { return Ops->MapNum(Map); }
	void MapForEach(const void* Map, const TFunction<void(const void* Key, const void* Value)>& Visit) const { Ops->MapForEach(Map, Visit); }
	[[nodiscard]] const void* MapFind(const void* Map, const void* Key) const { return Ops->MapFind(Map, Key); }
	void* MapFindOrAdd(void* Map, const void* Key) const { return Ops->MapFindOrAdd(Map, Key); }
	void MapEmpty(void* Map) const { Ops->MapEmpty(Map); }

	// Set up by the descriptor builders.
	void SetAccessor(void* (*InAccessor)(void*)) { Accessor = InAccessor; }
	void AddPropertyFlags(EPropertyFlags Flags)
	{
		PropertyFlags |= Flags;
		// An instanced array or map owns its elements: the element property is instanced too, so the
		// codecs write each element inline.
		if ((Flags & CPF_InstancedReference) != CPF_None)
		{
			if (Inner)
			{
				Inner->AddPropertyFlags(CPF_InstancedReference);
			}
			if (ValueProp)
			{
				ValueProp->AddPropertyFlags(CPF_InstancedReference);
			}
		}
	}
	void SetRepCondition(ELifetimeCondition Condition) { RepCondition = Condition; }
	void SetRepNotifyCondition(ELifetimeRepNotifyCondition Condition) { RepNotifyCondition = Condition; }
	void SetRepNotify(FName FuncName, void (*InRepNotify)(UObject*, const void*));
	void SetStructGetter(UScriptStruct* (*Getter)()) { StructGetter = Getter; }
	void SetClassGetter(UClass* (*Getter)()) { ClassGetter = Getter; }
	void SetEnumGetter(const UEnum* (*Getter)()) { EnumGetter = Getter; }
	void SetInner(std::unique_ptr<FProperty> InInner) { Inner = std::move(InInner); }
	void SetValueProperty(std::unique_ptr<FProperty> InValue) { ValueProp = std::move(InValue); }
	void SetEnumSigned(bool bSigned) { bEnumSigned = bSigned; }

private:
	static void* NoAccessor(void* Container) { return Container; }

	FName Name;
	EPropertyKind Kind;
	const FPropertyValueOps* Ops;
	EPropertyFlags PropertyFlags = CPF_None;
	ELifetimeCondition RepCondition = COND_None;
	ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
	FName RepNotifyFunc;
	void (*RepNotify)(UObject*, const void*) = nullptr;
	// Inner and value properties of arrays and maps have no accessor: their "container" is the element.
	void* (*Accessor)(void*) = &FProperty::NoAccessor;
	// Resolved on first use, so that a class may hold references to itself or to classes built later.
	UScriptStruct* (*StructGetter)() = nullptr;
	UClass* (*ClassGetter)() = nullptr;
	const UEnum* (*EnumGetter)() = nullptr;
	std::unique_ptr<FProperty> Inner;
	std::unique_ptr<FProperty> ValueProp;
	bool bEnumSigned = false;
};

namespace Kestrune::ReflectionPrivate
{
	template <typename T>
	struct TTypeId
	{
		static constexpr char Tag = 0;
	};
}

template <typename T>
bool FProperty::IsOfType() const
{
	return Ops->TypeId == &Kestrune::ReflectionPrivate::TTypeId<std::remove_cv_t<T>>::Tag;
}

// A default-constructed value of a property's type on the heap; used for temporaries (map keys, staged reads).
class FPropertyValueBuffer
{
public:
	explicit FPropertyValueBuffer(const FProperty& InProperty);
	~FPropertyValueBuffer();
	FPropertyValueBuffer(const FPropertyValueBuffer&) = delete;
	FPropertyValueBuffer& operator=(const FPropertyValueBuffer&) = delete;

	[[nodiscard]] void* Get() { return Memory; }
	[[nodiscard]] const void* Get() const { return Memory; }

private:
	const FProperty& Property;
	void* Memory;
};

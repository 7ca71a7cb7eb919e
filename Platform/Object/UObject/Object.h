// UObject: the base of every reflected object — outer, name, class, flags, the garbage flag and the
// destruction hooks — and IsValid.
//
// Objects are made only by NewObject (UObject/UObjectGlobals.h), which registers them in the global
// object list; the list owns them. An object lives until CollectGarbage() frees it, which happens only
// after MarkAsGarbage() (or when its outer is freed) and only while nothing roots it (AddToRoot,
// TStrongObjectPtr). Weak pointers turn stale when that happens.
//
// Thread rules: NewObject, name lookup and weak-pointer reads are thread-safe; CollectGarbage runs on the
// game thread while no other thread creates objects inside the outers it collects.
//
// This header also makes delegates hold objects weakly: a delegate bound to a UObject (BindUObject,
// AddUObject, AddDynamic, BindWeakLambda) stops calling it once the object is garbage or freed.
// Leaves out: reachability analysis (references do not keep objects alive; roots and outers do),
// renaming, archetypes other than the class default object, transactions, packages on disk.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/DelegateUserObject.h"
#include "Core/Delegates/FunctionSignature.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/UObject/ObjectMacros.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <atomic>
#include <functional>
#include <type_traits>

class UClass;
class UWorld;
class UObject;
class UPackage;
struct FLifetimeProperty;
struct FPropertyChangedEvent;
struct FPropertyChangedChainEvent;
class FDataValidationContext;
enum class EDataValidationResult : uint8;
struct FClassFunction;

namespace Kestrune::ObjectPrivate
{
	struct FObjectConstructionContext;
	class FUObjectArray;
}

// Handed to the constructor of the object being made. Constructors may take it (UFoo(const
// FObjectInitializer&)) or not (UFoo()); both are supported.
class FObjectInitializer
{
public:
	// The initializer of the object under construction on this thread. Only valid inside a constructor.
	static const FObjectInitializer& Get();

	[[nodiscard]] UObject* GetObj() const { return Object; }
	[[nodiscard]] UClass* GetClass() const { return Class; }
	[[nodiscard]] UObject* GetOuter() const { return Outer; }
	[[nodiscard]] FName GetName() const { return Name; }

private:
	friend class UObject;
	friend struct Kestrune::ObjectPrivate::FObjectConstructionContext;
	FObjectInitializer() = default;

	mutable UObject* Object = nullptr;
	UClass* Class = nullptr;
	UObject* Outer = nullptr;
	FName Name;
	EObjectFlags Flags = RF_NoFlags;
	int32 ObjectIndex = INDEX_NONE;
	int32 SerialNumber = 0;
};

class UObject
{
public:
	using ThisClass = UObject;

	UObject();
	UObject(const FObjectInitializer& ObjectInitializer);
	virtual ~UObject();

	UObject(const UObject&) = delete;
	UObject& operator=(const UObject&) = delete;

	static UClass* StaticClass();

	// Identity.
	[[nodiscard]] UClass* GetClass() const { return ClassPrivate; }
	[[nodiscard]] UObject* GetOuter() const { return OuterPrivate; }
	[[nodiscard]] FName GetFName() const { return NamePrivate; }
	[[nodiscard]] FString GetName() const;
	// "/Game/Folder/Name.Name" for an asset in its package, "Outer.Name" below it, "Outer:Sub" for the
	// subobjects of an asset (as the engine writes paths).
	[[nodiscard]] FString GetPathName() const;
	// "ClassName PathName".
	[[nodiscard]] FString GetFullName() const;
	[[nodiscard]] int32 GetUniqueID() const { return InternalIndex; }
	[[nodiscard]] int32 GetSerialNumber() const { return SerialNumber; }

	// The first outer (walking up) of class T, or null.
	template <typename T>
	[[nodiscard]] T* GetTypedOuter() const
	{
		return static_cast<T*>(GetTypedOuter(T::StaticClass()));
	}
	[[nodiscard]] UObject* GetTypedOuter(const UClass* Class) const;
	[[nodiscard]] bool IsIn(const UObject* SomeOuter) const;

	[[nodiscard]] bool IsA(const UClass* SomeBase) const;
	template <typename T>
	[[nodiscard]] bool IsA() const
	{
		return IsA(T::StaticClass());
	}
	// Implements<UFoo>() or Implements<IFoo>(): whether the object's class implements the interface.
	template <typename T>
	[[nodiscard]] bool Implements() const;

	// Functions by name (Object/UObject/ClassFunction.h): the class's function of that name, or null; and
	// whether a content class of this object implements the script event of that name.
	[[nodiscard]] const FClassFunction* FindFunction(FName FunctionName) const;
	[[nodiscard]] bool IsFunctionImplementedInScript(FName FunctionName) const;

	// The world this object lives in: the outer chain's, by default. UWorld answers itself.
	[[nodiscard]] virtual UWorld* GetWorld() const;

	// Flags.
	[[nodiscard]] EObjectFlags GetFlags() const { return EObjectFlags(ObjectFlags.load(std::memory_order_relaxed)); }
	[[nodiscard]] bool HasAnyFlags(EObjectFlags Flags) const { return (GetFlags() & Flags) != RF_NoFlags; }
	[[nodiscard]] bool HasAllFlags(EObjectFlags Flags) const { return (GetFlags() & Flags) == Flags; }
	void SetFlags(EObjectFlags Flags) { ObjectFlags.fetch_or(uint32(Flags)); }
	void ClearFlags(EObjectFlags Flags) { ObjectFlags.fetch_and(~uint32(Flags)); }
	// True for class default objects.
	[[nodiscard]] bool IsTemplate() const { return HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject); }

	// Garbage: the object is dead to IsValid and weak pointers at once, and freed by the next
	// CollectGarbage() unless it is rooted. A class default object cannot be marked.
	void MarkAsGarbage();
	void ClearGarbage();
	[[nodiscard]] bool IsGarbage() const { return HasInternal(EInternalObjectFlags::Garbage); }

	// Roots keep an object (and its outers) alive through garbage collection.
	void AddToRoot();
	void RemoveFromRoot();
	[[nodiscard]] bool IsRooted() const;

	// Lifecycle hooks.
	// After the constructor of the most derived class has run.
	virtual void PostInitProperties() {}
	// After the object's properties were read from a data asset or save record.
	virtual void PostLoad() {}
	// Checks the object's data, adding what is wrong to Context (DataValidation.h). The content loader
	// refuses an asset that answers Invalid. The default has nothing to check.
	[[nodiscard]] virtual EDataValidationResult IsDataValid(FDataValidationContext& Context) const;
	// Editing: a reflected property was changed by an editor or tool (Reflection/PropertyEditing.h sends
	// the notices). UObject's PostEditChangeProperty broadcasts FCoreUObjectDelegates::
	// OnObjectPropertyChanged; PostEditChangeChainProperty (a member inside struct members) calls
	// PostEditChangeProperty with the same event. Overrides call Super.
	virtual void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent);
	virtual void PostEditChangeChainProperty(FPropertyChangedChainEvent& PropertyChangedEvent);
	// Duplication (ObjectDuplication.h): on the source before it is copied, on the copy after.
	virtual void PreDuplicate() {}
	virtual void PostDuplicate(bool bDuplicateForPIE) {}
	// The outermost package (null for an object outside any package).
	[[nodiscard]] UPackage* GetPackage() const;
	// Marks the object's package as having unsaved changes; false without a package.
	bool MarkPackageDirty() const;
	// First step of destruction, while every object being collected is still intact. Call Super.
	virtual void BeginDestroy() {}
	// Last step before the memory is freed. Call Super.
	virtual void FinishDestroy() {}
	// Runs BeginDestroy once; true when this call ran it.
	bool ConditionalBeginDestroy();
	bool ConditionalFinishDestroy();
	[[nodiscard]] bool HasBegunDestroy() const { return HasAnyFlags(RF_BeginDestroyed); }

	// Replication, driven by the net layer (Net/UnrealNetwork.h): the replicated properties and their
	// conditions (DOREPLIFETIME; properties flagged CPF_Net replicate without being listed), and whether
	// the object can be replicated as a subobject of an actor.
	virtual void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const {}
	[[nodiscard]] virtual bool IsSupportedForNetworking() const { return false; }

	// Creates a subobject owned by this object, from inside this object's constructor (as the engine's
	// CreateDefaultSubobject). The name must be unique within this object.
	template <typename T>
	T* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false);

private:
	friend class Kestrune::ObjectPrivate::FUObjectArray;
	friend struct Kestrune::ObjectPrivate::FObjectConstructionContext;

	[[nodiscard]] bool HasInternal(EInternalObjectFlags Flag) const
	{
		return (InternalFlags.load(std::memory_order_acquire) & uint32(Flag)) != 0;
	}
	void InitFromInitializer(const FObjectInitializer& ObjectInitializer);

	UClass* ClassPrivate = nullptr;
	UObject* OuterPrivate = nullptr;
	FName NamePrivate;
	std::atomic<uint32> ObjectFlags{0};
	std::atomic<uint32> InternalFlags{0};
	// Strong pointers hold the object through this count; AddToRoot through the RootSet flag.
	std::atomic<int32> StrongRefCount{0};
	int32 InternalIndex = INDEX_NONE;
	int32 SerialNumber = 0;

	template <typename T>
	friend class TStrongObjectPtr;
};

// Not null and not marked as garbage.
[[nodiscard]] inline bool IsValid(const UObject* Object)
{
	return Object != nullptr && !Object->IsGarbage();
}

namespace Kestrune::ReflectionPrivate
{
	// Looks Name up on Object's class for a delegate of signature SignatureId; logs why when it fails.
	KestruneDelegatePrivate::FFoundFunction FindBindableFunction(const UObject* Object, FName Name, const void* SignatureId);
}

// Delegates bound to a UObject hold it weakly: once it is garbage or freed, the binding is dead. They may
// bind its class's functions by name (BindUFunction).
template <typename T>
struct TDelegateUserObjectTraits<T, std::enable_if_t<std::is_base_of_v<UObject, T>>>
{
	static std::function<bool()> MakeAliveTest(const T* Obj)
	{
		FWeakObjectPtr Weak(static_cast<const UObject*>(Obj));
		return [Weak]() { return Weak.IsValid(); };
	}
	static KestruneDelegatePrivate::FFoundFunction FindFunction(const T* Obj, FName Name, const void* SignatureId)
	{
		return Kestrune::ReflectionPrivate::FindBindableFunction(static_cast<const UObject*>(Obj), Name, SignatureId);
	}
};

// The class machinery, the descriptor macros and the object functions are part of this header's surface.
#include "Object/UObject/Class.h"
#include "Object/UObject/UObjectGlobals.h"

template <typename T>
bool UObject::Implements() const
{
	if constexpr (requires { typename T::InterfaceType; })
	{
		return dynamic_cast<const typename T::InterfaceType*>(this) != nullptr;
	}
	else
	{
		static_assert(requires { typename T::UClassType; }, "Implements<T>() takes a UInterface class or its I class");
		return dynamic_cast<const T*>(this) != nullptr;
	}
}

template <typename T>
T* UObject::CreateDefaultSubobject(FName SubobjectName, bool bTransient)
{
	EObjectFlags SubFlags = RF_DefaultSubObject | (bTransient ? RF_Transient : RF_NoFlags);
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		SubFlags |= RF_ArchetypeObject;
	}
	return NewObject<T>(this, T::StaticClass(), SubobjectName, SubFlags);
}

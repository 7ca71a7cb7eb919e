// Making, finding, casting and collecting objects: NewObject, GetDefault, Cast, FindObject,
// StaticFindObject, GetObjectsOfClass, CollectGarbage.
//
// Names are unique per outer. Without a name, NewObject names the object "<ClassName>_<N>", N counting
// up from 0 per outer and class and skipping names in use. Without an outer, the object goes into the
// transient package (packages themselves have no outer). A name that is taken, that is not a valid object
// name, an abstract class or a class that is not a T is refused: NewObject logs an error and returns null.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/UObject/ObjectMacros.h"

#include <type_traits>

class UObject;
class UClass;
class UPackage;

UPackage* GetTransientPackage();

struct FStaticConstructObjectParameters
{
	const UClass* Class = nullptr;
	UObject* Outer = nullptr;
	FName Name;
	EObjectFlags SetFlags = RF_NoFlags;
};

namespace Kestrune::ObjectPrivate
{
	bool IsChildClass(const UClass* Class, const UClass* Base);
	UObject* DefaultObjectOf(const UClass* Class);
	void LogClassMismatch(const UClass* Class, const UClass* Expected);
}

// The non-template core of NewObject. Null (with an error in the log) when the parameters are refused.
UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

template <typename T>
T* NewObject(UObject* Outer, const UClass* Class, FName Name = FName(), EObjectFlags Flags = RF_NoFlags)
{
	static_assert(std::is_same_v<typename T::ThisClass, T>, "NewObject<T>: T lacks its own class descriptor (KCLASS)");
	if (Class == nullptr)
	{
		Class = T::StaticClass();
	}
	if (!Kestrune::ObjectPrivate::IsChildClass(Class, T::StaticClass()))
	{
		Kestrune::ObjectPrivate::LogClassMismatch(Class, T::StaticClass());
		return nullptr;
	}
	FStaticConstructObjectParameters Params;
	Params.Class = Class;
	Params.Outer = Outer;
	Params.Name = Name;
	Params.SetFlags = Flags;
	return static_cast<T*>(StaticConstructObject_Internal(Params));
}

template <typename T>
T* NewObject(UObject* Outer = nullptr)
{
	return NewObject<T>(Outer, T::StaticClass());
}

template <typename T>
T* NewObject(UObject* Outer, FName Name, EObjectFlags Flags = RF_NoFlags)
{
	return NewObject<T>(Outer, T::StaticClass(), Name, Flags);
}

// The class default object of T (created on first use; thread-safe).
template <typename T>
const T* GetDefault()
{
	return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}
template <typename T>
T* GetMutableDefault()
{
	return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}
// The default object of Class, typed as T (Class must derive from T).
template <typename T>
const T* GetDefault(const UClass* Class);
template <typename T>
T* GetMutableDefault(UClass* Class);

namespace Kestrune::ObjectPrivate
{
	template <typename T>
	concept CInterfaceType = requires { typename T::UClassType; };
	template <typename T>
	concept CObjectType = std::is_base_of_v<UObject, T>;
	bool IsChildOfClass(const UObject* Object, const UClass* Class);
	const UClass* ClassOf(const UObject* Object);
	[[noreturn]] void CastCheckedFailed(const UObject* Object, const UClass* Class);
	[[noreturn]] void CastCheckedFailedInterface(const UObject* Object);
}

// Cast to a UObject class (by class hierarchy) or to an interface (an I class): null when the object
// is not one. A const source gives a const result. Never checks the garbage flag, as the engine's.
template <typename To, typename From>
auto Cast(From* Source) -> std::conditional_t<std::is_const_v<From>, const To, To>*
{
	using ResultType = std::conditional_t<std::is_const_v<From>, const To, To>;
	if (Source == nullptr)
	{
		return nullptr;
	}
	if constexpr (Kestrune::ObjectPrivate::CInterfaceType<std::remove_cv_t<To>> ||
		Kestrune::ObjectPrivate::CInterfaceType<std::remove_cv_t<From>>)
	{
		return dynamic_cast<ResultType*>(Source);
	}
	else
	{
		static_assert(Kestrune::ObjectPrivate::CObjectType<std::remove_cv_t<To>>, "Cast<To>: To must be a UObject class or an interface");
		const UObject* Object = Source;
		return Kestrune::ObjectPrivate::IsChildOfClass(Object, std::remove_cv_t<To>::StaticClass())
			? static_cast<ResultType*>(const_cast<UObject*>(Object))
			: nullptr;
	}
}

// Cast of a TObjectPtr, TWeakObjectPtr, TStrongObjectPtr or anything else with Get().
template <typename To, typename PtrType>
	requires requires(const PtrType& Ptr) { Ptr.Get(); }
auto Cast(const PtrType& Source)
{
	return Cast<To>(Source.Get());
}

// Cast that stops the program when the object is null or not a To.
template <typename To, typename From>
auto CastChecked(From* Source)
{
	auto* Result = Cast<To>(Source);
	if (Result == nullptr)
	{
		if constexpr (Kestrune::ObjectPrivate::CInterfaceType<std::remove_cv_t<To>> ||
			!Kestrune::ObjectPrivate::CObjectType<std::remove_cv_t<From>>)
		{
			Kestrune::ObjectPrivate::CastCheckedFailedInterface(nullptr);
		}
		else
		{
			Kestrune::ObjectPrivate::CastCheckedFailed(Source, std::remove_cv_t<To>::StaticClass());
		}
	}
	return Result;
}

template <typename To, typename PtrType>
	requires requires(const PtrType& Ptr) { Ptr.Get(); }
auto CastChecked(const PtrType& Source)
{
	return CastChecked<To>(Source.Get());
}

// Cast that succeeds only for objects of exactly class To.
template <typename To, typename From>
auto ExactCast(From* Source) -> std::conditional_t<std::is_const_v<From>, const To, To>*
{
	using ResultType = std::conditional_t<std::is_const_v<From>, const To, To>;
	const UObject* Object = Source;
	return (Object && Kestrune::ObjectPrivate::ClassOf(Object) == std::remove_cv_t<To>::StaticClass())
		? static_cast<ResultType*>(const_cast<UObject*>(Object))
		: nullptr;
}

// Finds an object by name inside Outer, or by full path when Outer is null ("/Game/A/B.B",
// "/Game/A/B.B:Sub.Inner"). Class may be null (any class); with bExactClass only that class matches.
// Thread-safe. Garbage objects are not found.
UObject* StaticFindObject(const UClass* Class, UObject* Outer, const FString& NameOrPath, bool bExactClass = false);

template <typename T>
T* FindObject(UObject* Outer, const FString& NameOrPath, bool bExactClass = false)
{
	return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, NameOrPath, bExactClass));
}

// Every live (not garbage) object of Class or a derived class (unless !bIncludeDerivedClasses), in
// creation order. Class default objects are left out unless bIncludeDefaultObjects.
void GetObjectsOfClass(const UClass* Class, TArray<UObject*>& OutObjects, bool bIncludeDerivedClasses = true,
	bool bIncludeDefaultObjects = false);
// The objects whose outer is Outer (and their inners too when bIncludeNested).
void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& OutObjects, bool bIncludeNested = true);

template <typename T>
TArray<T*> GetObjectsOfClass()
{
	TArray<UObject*> Objects;
	GetObjectsOfClass(T::StaticClass(), Objects);
	TArray<T*> Result;
	Result.Reserve(Objects.Num());
	for (UObject* Object : Objects)
	{
		Result.Add(static_cast<T*>(Object));
	}
	return Result;
}

// Frees every object marked as garbage, and every object inside a freed outer, except rooted objects
// and the outers of rooted objects. Runs BeginDestroy on all of them first, then FinishDestroy, then
// frees them (inner objects before their outers). Returns the number of objects freed. Game thread.
int32 CollectGarbage();

// Number of live objects (including class default objects); for tests and statistics.
int32 GetNumObjects();

// Whether Name can name an object ("Foo_1" yes; empty, "None", or names with '.', ':', '/', '"' or
// whitespace no).
bool IsValidObjectName(const FString& Name, FString* OutReason = nullptr);

template <typename T>
const T* GetDefault(const UClass* Class)
{
	check(Kestrune::ObjectPrivate::IsChildClass(Class, T::StaticClass()));
	return static_cast<const T*>(Kestrune::ObjectPrivate::DefaultObjectOf(Class));
}
template <typename T>
T* GetMutableDefault(UClass* Class)
{
	check(Kestrune::ObjectPrivate::IsChildClass(Class, T::StaticClass()));
	return static_cast<T*>(Kestrune::ObjectPrivate::DefaultObjectOf(Class));
}

// The descriptor macros (KCLASS, KSTRUCT, KINTERFACE, KENUM, KPROPERTY, ...) and the templates that turn a
// member pointer into a property descriptor. Included by UObject/Class.h; see there for how to use them.
//
// Supported member types: bool, int8..int64, uint8..uint64, float, double, FString, FName, FText, enums,
// structs with a descriptor (KSTRUCT, or TBaseStructure for the Core math types), T* / TObjectPtr<T>,
// TWeakObjectPtr<T>, TSoftObjectPtr<T>, TSoftClassPtr<T>, FSoftObjectPath, FSoftClassPath, UClass* /
// TSubclassOf<T>, and TArray / TMap of these. Any other type fails to compile with a clear message.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/String/Text.h"
#include "Object/Reflection/CoreStructs.h"
#include "Object/Reflection/Property.h"
#include "Object/UObject/ClassFunction.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/ObjectMacros.h"
#include "Object/UObject/SoftObjectPath.h"

#include <concepts>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// Turns a member pointer, named in a macro inside a class or struct body, into a filled FProperty.
// The first StaticClass() or StaticStruct() call gets the super's descriptor, creates the new one,
// lets a builder apply the macro's items from left to right and then finishes it; a static local
// keeps the result for later calls. MakeProperty picks a TPropertyTraits by the member's C++ type,
// which supplies the kind, a compile-time operations table and a Setup step. References to other
// classes, structs and enums are kept as getter functions, so describing a type need not build the
// types it mentions.
class UObject;
class UClass;
class UScriptStruct;
class UEnum;
class FObjectInitializer;
template <typename T> class TObjectPtr;
template <typename T> class TWeakObjectPtr;
template <typename T> class TSoftObjectPtr;
template <typename T> class TSoftClassPtr;
template <typename T> class TSubclassOf;

// Descriptors of structs the program does not own (the Core math types): specialised in
// Reflection/CoreStructs.h with a static Get().
template <typename T>
struct TBaseStructure;

namespace Kestrune::ReflectionPrivate
{
	// ---- Value operations -------------------------------------------------------------------------

	template <typename T>
	void ConstructValue(void* Value)
	{
		::new (Value) T();
	}
	// Ends the value's lifetime without freeing its storage, which stays with whoever allocated
	// it. For scalars such as int32 the destructor call compiles to nothing.
	template <typename T>
	void DestructValue(void* Value)
	{
		static_cast<T*>(Value)->~T();
	}
	// Uses assignment, not placement new, so Dest must already hold a constructed T; raw memory
	// has to go through ConstructValue first.
	template <typename T>
	void CopyValue(void* Dest, const void* Src)
	{
		*static_cast<T*>(Dest) = *static_cast<const T*>(Src);
	}
	// Has the exact meaning of T's operator==. For float and double this means that 0.0 equals
	// -0.0 and that a NaN differs from itself.
	template <typename T>
	bool EqualsValue(const void* A, const void* B)
	{
		return *static_cast<const T*>(A) == *static_cast<const T*>(B);
	}

	// Fills the entries that do not depend on the kind; the Make...Ops functions below start from
	// this table and add their own. Being consteval, it yields constant tables that need no
	// start-up code, so a descriptor can be built during static initialisation.
	template <typename T>
	consteval FPropertyValueOps MakeBasicOps(bool bWithEquals)
	{
		FPropertyValueOps Ops;
		Ops.Size = int32(sizeof(T));
		Ops.Alignment = int32(alignof(T));
		// The address of the tag is the type's identity; the char's value is irrelevant.
		// FProperty::IsOfType compares it with the tag of the requested type, so the match is
		// exact: a property of a derived struct does not answer to its base type.
		Ops.TypeId = &TTypeId<T>::Tag;
		Ops.Construct = &ConstructValue<T>;
		Ops.Destruct = &DestructValue<T>;
		Ops.Copy = &CopyValue<T>;
		Ops.Equals = nullptr;
		// Two nested tests are needed because a function parameter is not a constant expression,
		// even in a consteval function, and so cannot be part of the if constexpr below.
		if (bWithEquals)
		{
			// Without this test, a T that lacks operator== would fail to compile here. With it,
			// Equals stays null for such a type even when the caller asked for equality.
			if constexpr (std::equality_comparable<T>)
			{
				Ops.Equals = &EqualsValue<T>;
			}
		}
		return Ops;
	}

	// ---- Descriptor lookups -----------------------------------------------------------------------

	template <typename T>
	concept CHasStaticStruct = requires {
		{ T::StaticStruct() } -> std::convertible_to<UScriptStruct*>;
		typename T::ThisStruct;
	};
	// The primary TBaseStructure is declared but not defined, so for a type without a
	// specialisation the expression is invalid and the concept is simply false. A specialisation
	// must be visible before the concept is first tested for its type, because the answer must not
	// change within a translation unit.
	template <typename T>
	concept CHasBaseStructure = requires {
		{ TBaseStructure<T>::Get() } -> std::convertible_to<UScriptStruct*>;
	};
	template <typename T>
	concept CReflectedStruct = CHasStaticStruct<T> || CHasBaseStructure<T>;

	// Passed to the property as a getter and run later, not while the property is being made. A
	// type that has StaticStruct() uses it even if a TBaseStructure specialisation exists as well.
	template <typename T>
	UScriptStruct* GetStructOf()
	{
		if constexpr (CHasStaticStruct<T>)
		{
			// StaticStruct() is inherited, so a derived struct without its own macro still
			// satisfies CHasStaticStruct, but its ThisStruct names the base. Without this check
			// the property would carry the base's descriptor and the derived members would be
			// silently left out.
			static_assert(std::is_same_v<typename T::ThisStruct, T>,
				"This struct derives from a described struct but lacks its own KSTRUCT/KSTRUCT_DERIVED");
			return T::StaticStruct();
		}
		else
		{
			return TBaseStructure<T>::Get();
		}
	}

	// Gives a plain function address for SetClassGetter. Calling StaticClass() while properties
	// are being described could re-enter the static local of a class still under construction, for
	// example when a class has a pointer to its own type; storing the address avoids that. T must
	// be a complete type where this is instantiated.
	template <typename T>
	UClass* GetClassOf()
	{
		return T::StaticClass();
	}

	// The unqualified call finds StaticEnumFor by argument-dependent lookup in the enum's own
	// namespace, through the otherwise unused E* argument. KENUM therefore belongs in the same
	// namespace as the enum, and ahead of the first property that uses it; an enum without it
	// makes the concept false.
	template <typename E>
	concept CHasEnumNames = requires { { StaticEnumFor(static_cast<E*>(nullptr)) } -> std::convertible_to<const UEnum*>; };

	template <typename E>
	const UEnum* GetEnumOf()
	{
		return StaticEnumFor(static_cast<E*>(nullptr));
	}

	// ---- Property traits --------------------------------------------------------------------------

	template <typename T, typename Enable = void>
	struct TPropertyTraits
	{
		// Chosen when no specialisation matches; MakeProperty turns it into the readable compile
		// error. The Enable parameter lets the specialisations below select whole families of
		// types with enable_if.
		static constexpr bool bSupported = false;
	};

	// Declared ahead of its definition because the array and map traits call it for their element
	// types, while its body in turn needs the traits.
	template <typename T>
	std::unique_ptr<FProperty> MakeProperty(FName Name);

	// Shows the contract that MakeProperty expects of supported traits: bSupported, Kind, a static
	// Ops table and Setup(). Kinds that need nothing beyond the basic operations use it directly.
	template <EPropertyKind InKind, typename T>
	struct TSimpleTraits
	{
		static constexpr bool bSupported = true;
		static constexpr EPropertyKind Kind = InKind;
		static constexpr FPropertyValueOps Ops = MakeBasicOps<T>(true);
		static void Setup(FProperty&) {}
	};

	// These match the exact type only. A const member, such as const int32, is a different type,
	// falls through to the primary template and is rejected at compile time.
	template <> struct TPropertyTraits<bool> : TSimpleTraits<EPropertyKind::Bool, bool> {};
	template <> struct TPropertyTraits<int8> : TSimpleTraits<EPropertyKind::Int8, int8> {};
	template <> struct TPropertyTraits<int16> : TSimpleTraits<EPropertyKind::Int16, int16> {};
	template <> struct TPropertyTraits<int32> : TSimpleTraits<EPropertyKind::Int32, int32> {};
	template <> struct TPropertyTraits<int64> : TSimpleTraits<EPropertyKind::Int64, int64> {};
	template <> struct TPropertyTraits<uint8> : TSimpleTraits<EPropertyKind::UInt8, uint8> {};
	template <> struct TPropertyTraits<uint16> : TSimpleTraits<EPropertyKind::UInt16, uint16> {};
	template <> struct TPropertyTraits<uint32> : TSimpleTraits<EPropertyKind::UInt32, uint32> {};
	template <> struct TPropertyTraits<uint64> : TSimpleTraits<EPropertyKind::UInt64, uint64> {};
	template <> struct TPropertyTraits<float> : TSimpleTraits<EPropertyKind::Float, float> {};
	template <> struct TPropertyTraits<double> : TSimpleTraits<EPropertyKind::Double, double> {};
	template <> struct TPropertyTraits<FString> : TSimpleTraits<EPropertyKind::String, FString> {};
	template <> struct TPropertyTraits<FName> : TSimpleTraits<EPropertyKind::Name, FName> {};
	template <> struct TPropertyTraits<FText> : TSimpleTraits<EPropertyKind::Text, FText> {};

	// Enums
	template <typename E>
	int64 GetEnumValue(const void* Value)
	{
		// Widens by value: an int8-based enumerator of -1 gives -1 and a uint8-based one of 200
		// gives 200. With a uint64 base, values above the int64 maximum come out negative.
		return int64(*static_cast<const E*>(Value));
	}
	// Narrows to the underlying type without a range check, so the caller must test the range
	// first. Writing 300 to a uint8-based enum would store 44, since 300 - 256 = 44.
	template <typename E>
	void SetEnumValue(void* Value, int64 NewValue)
	{
		*static_cast<E*>(Value) = E(std::underlying_type_t<E>(NewValue));
	}
	template <typename E>
	consteval FPropertyValueOps MakeEnumOps()
	{
		FPropertyValueOps Ops = MakeBasicOps<E>(true);
		Ops.GetEnumValue = &GetEnumValue<E>;
		Ops.SetEnumValue = &SetEnumValue<E>;
		return Ops;
	}
	template <typename E>
	struct TPropertyTraits<E, std::enable_if_t<std::is_enum_v<E>>>
	{
		static constexpr bool bSupported = true;
		static constexpr EPropertyKind Kind = EPropertyKind::Enum;
		static constexpr FPropertyValueOps Ops = MakeEnumOps<E>();
		static void Setup(FProperty& Property)
		{
			// The int64 used by GetEnumValue and SetEnumValue does not show whether the underlying
			// type was signed: -1 may be a signed -1 or the largest uint64. The flag keeps that
			// fact with the property.
			Property.SetEnumSigned(std::is_signed_v<std::underlying_type_t<E>>);
			// An enum without KENUM is still a supported property; its getter stays null and it
			// can be handled through its integer value.
			if constexpr (CHasEnumNames<E>)
			{
				Property.SetEnumGetter(&GetEnumOf<E>);
			}
		}
	};

	// Structs
	template <typename T>
	struct TPropertyTraits<T, std::enable_if_t<CReflectedStruct<T>>>
	{
		static constexpr bool bSupported = true;
		static constexpr EPropertyKind Kind = EPropertyKind::Struct;
		// Described structs compare member by member (an operator== may skip members, and a derived
		// struct would inherit its base's); the Core math structs use their operator==.
		static constexpr FPropertyValueOps Ops = MakeBasicOps<T>(CHasBaseStructure<T> && !CHasStaticStruct<T>);
		// Stores the function, not its result, so the member struct's descriptor is not built
		// while the struct or class that contains it is still being described.
		static void Setup(FProperty& Property) { Property.SetStructGetter(&GetStructOf<T>); }
	};

	// Hard object references
	template <typename T>
	const T* ToRaw(T* Ptr)
	{
		return Ptr;
	}
	// Together with the overload for raw pointers, this lets one pair of get and set functions
	// serve both T* and TObjectPtr<T> members.
	template <typename T>
	const T* ToRaw(const TObjectPtr<T>& Ptr)
	{
		return Ptr.Get();
	}
	template <typename PtrType, typename T>
	UObject* GetObjectPtrValue(const void* Value)
	{
		const T* Object = ToRaw(*static_cast<const PtrType*>(Value));
		// The static_cast applies the offset from T to its UObject base, which reinterpreting the
		// pointer would miss. The const_cast is needed because ToRaw returns a pointer to const
		// and the operations table deals in plain UObject*.
		return const_cast<UObject*>(static_cast<const UObject*>(Object));
	}
	// The downcast is unchecked, so NewValue must be a T or null; null stays null through the
	// cast. The class test belongs to the caller, as FProperty::SetObjectValue does before it
	// reports a refusal.
	template <typename PtrType, typename T>
	void SetObjectPtrValue(void* Value, UObject* NewValue)
	{
		*static_cast<PtrType*>(Value) = static_cast<T*>(NewValue);
	}
	template <typename PtrType, typename T>
	consteval FPropertyValueOps MakeObjectOps()
	{
		FPropertyValueOps Ops = MakeBasicOps<PtrType>(true);
		Ops.GetObject = &GetObjectPtrValue<PtrType, T>;
		Ops.SetObject = &SetObjectPtrValue<PtrType, T>;
		return Ops;
	}
	// Holds what raw and wrapped pointers share. Ops is left to the specialisations because the
	// size, copy and type identity depend on the pointer type actually stored.
	template <typename T>
	struct TObjectTraits
	{
		static constexpr bool bSupported = true;
		static constexpr EPropertyKind Kind = EPropertyKind::Object;
		// For a const X* member T is const X; removing the const makes the getter and its type the
		// same as for an X* member.
		static void Setup(FProperty& Property) { Property.SetClassGetter(&GetClassOf<std::remove_const_t<T>>); }
	};
	// The is_base_of test needs T to be complete, a forward declaration is not enough. This is why
	// a class whose header only forward-declares its member types describes itself in a .cpp
	// through KCLASS_DEFINE.
	template <typename T>
	struct TPropertyTraits<T*, std::enable_if_t<std::is_base_of_v<UObject, T>>> : TObjectTraits<T>
	{
		static constexpr FPropertyValueOps Ops = MakeObjectOps<T*, T>();
	};
	template <typename T>
	struct TPropertyTraits<TObjectPtr<T>> : TObjectTraits<T>
	{
		static constexpr FPropertyValueOps Ops = MakeObjectOps<TObjectPtr<T>, T>();
	};

	// Weak object references
	template <typename T>
	UObject* GetWeakValue(const void* Value)
	{
		// Asks the weak pointer at the time of the call, so two reads of an unchanged member may
		// differ. The Equals entry works on the weak pointers themselves, not on the object
		// returned here.
		return static_cast<const TWeakObjectPtr<T>*>(Value)->Get();
	}
	// As with hard references, the static_cast does not verify the class; the caller must have
	// done so.
	template <typename T>
	void SetWeakValue(void* Value, UObject* NewValue)
	{
		*static_cast<TWeakObjectPtr<T>*>(Value) = static_cast<T*>(NewValue);
	}
	template <typename T>
	consteval FPropertyValueOps MakeWeakOps()
	{
		FPropertyValueOps Ops = MakeBasicOps<TWeakObjectPtr<T>>(true);
		Ops.GetObject = &GetWeakValue<T>;
		Ops.SetObject = &SetWeakValue<T>;
		return Ops;
	}
	template <typename T>
	struct TPropertyTraits<TWeakObjectPtr<T>>
	{
		static constexpr bool bSupported = true;
		static constexpr EPropertyKind Kind = EPropertyKind::WeakObject;
		static constexpr FPropertyValueOps Ops = MakeWeakOps<T>();
		static void Setup(FProperty& Property) { Property.SetClassGetter(&GetClassOf<std::remove_const_t<T>>); }
	};

	// Soft references
	template <typename PtrType>
	FSoftObjectPath GetSoftValue(const void* Value)
	{
		// is_base_of is also true when both types are the same, so FSoftObjectPath itself takes
		// this branch. A path type derived from it is copied down to the base; the pointer
		// wrappers convert through ToSoftObjectPath() instead.
		if constexpr (std::is_base_of_v<FSoftObjectPath, PtrType>)
		{
			return *static_cast<const PtrType*>(Value);
		}
		else
		{
			return static_cast<const PtrType*>(Value)->ToSoftObjectPath();
		}
	}
	// Builds a fresh PtrType from the path and assigns it, so the previous value is replaced as a
	// whole. No class check happens here.
	template <typename PtrType>
	void SetSoftValue(void* Value, const FSoftObjectPath& NewValue)
	{
		*static_cast<PtrType*>(Value) = PtrType(NewValue);
	}
	template <typename PtrType>
	consteval FPropertyValueOps MakeSoftOps()
	{
		FPropertyValueOps Ops = MakeBasicOps<PtrType>(true);
		Ops.GetSoftPath = &GetSoftValue<PtrType>;
		Ops.SetSoftPath = &SetSoftValue<PtrType>;
		return Ops;
	}
	// T is the class reported by the property. For the wrappers it is their template argument; the
	// bare path types name no class, so they pass UObject, the widest choice.
	template <EPropertyKind InKind, typename PtrType, typename T>
	struct TSoftTraits
	{
		static constexpr bool bSupported = true;
		static constexpr EPropertyKind Kind = InKind;
		static constexpr FPropertyValueOps Ops = MakeSoftOps<PtrType>();
		static void Setup(FProperty& Property) { Property.SetClassGetter(&GetClassOf<T>); }
	};
	template <typename T>
	struct TPropertyTraits<TSoftObjectPtr<T>> : TSoftTraits<EPropertyKind::SoftObject, TSoftObjectPtr<T>, T> {};
	template <typename T>
	struct TPropertyTraits<TSoftClassPtr<T>> : TSoftTraits<EPropertyKind::SoftClass, TSoftClassPtr<T>, T> {};
	template <>
	struct TPropertyTraits<FSoftObjectPath> : TSoftTraits<EPropertyKind::SoftObject, FSoftObjectPath, UObject> {};
	template <>
	struct TPropertyTraits<FSoftClassPath> : TSoftTraits<EPropertyKind::SoftClass, FSoftClassPath, UObject> {};

	// Class references
	template <typename PtrType>
	UClass* GetClassValue(const void* Value)
	{
		// A raw UClass* has no Get(), so it is read directly; TSubclassOf goes through its
		// accessor. With if constexpr the unused branch is not compiled for the given type.
		if constexpr (std::is_same_v<PtrType, UClass*>)
		{
			return *static_cast<UClass* const*>(Value);
		}
		else
		{
			return static_cast<const PtrType*>(Value)->Get();
		}
	}
	template <typename PtrType>
	void SetClassValue(void* Value, UClass* NewValue)
	{
		*static_cast<PtrType*>(Value) = NewValue;
	}
	template <typename PtrType>
	consteval FPropertyValueOps MakeClassOps()
	{
		FPropertyValueOps Ops = MakeBasicOps<PtrType>(true);
		Ops.GetClass = &GetClassValue<PtrType>;
		Ops.SetClass = &SetClassValue<PtrType>;
		return Ops;
	}
	template <typename PtrType, typename T>
	struct TClassTraits
	{
		static constexpr bool bSupported = true;
		static constexpr EPropertyKind Kind = EPropertyKind::Class;
		static constexpr FPropertyValueOps Ops = MakeClassOps<PtrType>();
		static void Setup(FProperty& Property) { Property.SetClassGetter(&GetClassOf<T>); }
	};
	// A full specialisation wins over the partial one for T*, so a UClass* member gets the kind
	// Class and the GetClass and SetClass entries instead of being treated as an ordinary object
	// reference.
	template <>
	struct TPropertyTraits<UClass*> : TClassTraits<UClass*, UObject> {};
	template <typename T>
	struct TPropertyTraits<TSubclassOf<T>> : TClassTraits<TSubclassOf<T>, T> {};

	// Arrays
	template <typename E>
	int32 ArrayNumOf(const void* Array)
	{
		return static_cast<const TArray<E>*>(Array)->Num();
	}
	// The pointer refers to the array's own storage. Fetch it again after ArrayResizeOf, which may
	// move the elements.
	template <typename E>
	void* ArrayDataOf(void* Array)
	{
		return static_cast<TArray<E>*>(Array)->GetData();
	}
	template <typename E>
	void ArrayResizeOf(void* Array, int32 NewNum)
	{
		static_cast<TArray<E>*>(Array)->SetNum(NewNum);
	}
	template <typename E>
	consteval FPropertyValueOps MakeArrayOps()
	{
		// Arrays compare element by element through the inner property.
		FPropertyValueOps Ops = MakeBasicOps<TArray<E>>(false);
		Ops.ArrayNum = &ArrayNumOf<E>;
		Ops.ArrayData = &ArrayDataOf<E>;
		Ops.ArrayResize = &ArrayResizeOf<E>;
		return Ops;
	}
	// The enable_if makes support recursive: if E is unsupported, so is TArray<E>, and the error
	// is raised for the member's whole type, not deep inside the array code.
	template <typename E>
	struct TPropertyTraits<TArray<E>, std::enable_if_t<TPropertyTraits<E>::bSupported>>
	{
		static constexpr bool bSupported = true;
		static constexpr EPropertyKind Kind = EPropertyKind::Array;
		static constexpr FPropertyValueOps Ops = MakeArrayOps<E>();
		// The element property takes the array's name and has no accessor of its own, so it works
		// on element pointers. Nesting follows by recursion: TArray<TArray<int32>> becomes Array,
		// whose inner is Array, whose inner is Int32.
		static void Setup(FProperty& Property) { Property.SetInner(MakeProperty<E>(Property.GetFName())); }
	};

	// Maps
	template <typename K, typename V>
	int32 MapNumOf(const void* Map)
	{
		return static_cast<const TMap<K, V>*>(Map)->Num();
	}
	// Hands out addresses inside the map, without copying. Visit must not add or remove entries
	// during the loop and must not keep the pointers past the map's next change.
	template <typename K, typename V>
	void MapForEachOf(const void* Map, const TFunction<void(const void*, const void*)>& Visit)
	{
		for (const auto& Pair : *static_cast<const TMap<K, V>*>(Map))
		{
			Visit(&Pair.Key, &Pair.Value);
		}
	}
	// Key must point to a constructed K, since it is read through a cast; a temporary of the map's
	// inner property, such as an FPropertyValueBuffer, meets this. The result points to the stored
	// value, or is null when the key is absent.
	template <typename K, typename V>
	const void* MapFindOf(const void* Map, const void* Key)
	{
		return static_cast<const TMap<K, V>*>(Map)->Find(*static_cast<const K*>(Key));
	}
	// Returns the address of the value inside the map, for the caller to fill in place. Adding
	// another key may move it, so finish writing one entry before asking for the next.
	template <typename K, typename V>
	void* MapFindOrAddOf(void* Map, const void* Key)
	{
		return &static_cast<TMap<K, V>*>(Map)->FindOrAdd(*static_cast<const K*>(Key));
	}
	template <typename K, typename V>
	void MapEmptyOf(void* Map)
	{
		static_cast<TMap<K, V>*>(Map)->Empty();
	}
	template <typename K, typename V>
	consteval FPropertyValueOps MakeMapOps()
	{
		// Equality is left out, as for arrays: the comparison must go through the key and value
		// properties, which know how to compare types without a usable operator==.
		FPropertyValueOps Ops = MakeBasicOps<TMap<K, V>>(false);
		Ops.MapNum = &MapNumOf<K, V>;
		Ops.MapForEach = &MapForEachOf<K, V>;
		Ops.MapFind = &MapFindOf<K, V>;
		Ops.MapFindOrAdd = &MapFindOrAddOf<K, V>;
		Ops.MapEmpty = &MapEmptyOf<K, V>;
		return Ops;
	}
	template <typename K, typename V>
	struct TPropertyTraits<TMap<K, V>, std::enable_if_t<TPropertyTraits<K>::bSupported && TPropertyTraits<V>::bSupported>>
	{
		static constexpr bool bSupported = true;
		static constexpr EPropertyKind Kind = EPropertyKind::Map;
		static constexpr FPropertyValueOps Ops = MakeMapOps<K, V>();
		static void Setup(FProperty& Property)
		{
			// The Inner slot holds the key property of a map, while for an array it holds the
			// element property; code that reads GetInner() must look at the kind first.
			Property.SetInner(MakeProperty<K>(Property.GetFName()));
			Property.SetValueProperty(MakeProperty<V>(Property.GetFName()));
		}
	};

	template <typename T>
	std::unique_ptr<FProperty> MakeProperty(FName Name)
	{
		using Traits = TPropertyTraits<T>;
		static_assert(Traits::bSupported,
			"Unsupported property type: use bool, integers, float, double, FString, FName, FText, an enum, a described "
			"struct, an object/weak/soft/class reference, or TArray/TMap of these");
		// The property keeps only the address of the table. That works because Ops is a static
		// member of the traits, which lives for the whole program and is shared by the properties
		// of this C++ type.
		auto Property = std::make_unique<FProperty>(Name, Traits::Kind, &Traits::Ops);
		Traits::Setup(*Property);
		return Property;
	}

	// ---- Member properties ------------------------------------------------------------------------

	template <typename MemberPtrType>
	struct TMemberPointerTraits;
	// C is the class that declares the member, not the one it was named through: if Health is
	// declared in Base, &Derived::Health has the type M Base::*. The same match works for pointers
	// to member functions, where M is the function type, and CallRepNotifyFunction relies on this.
	template <typename C, typename M>
	struct TMemberPointerTraits<M C::*>
	{
		using ClassType = C;
		using MemberType = M;
	};

	// Instantiated once per member, which turns a compile-time member pointer into a plain
	// function for FProperty::SetAccessor. As the parameter is void*, a class instance must be
	// converted to UObject* before it is passed; a struct is taken at its own address with no
	// adjustment.
	template <auto Member>
	void* MemberAccessor(void* Container)
	{
		using ClassType = typename TMemberPointerTraits<decltype(Member)>::ClassType;
		if constexpr (std::is_base_of_v<UObject, ClassType>)
		{
			// A class's container is the UObject base, which need not sit at the start of the class.
			return &(static_cast<ClassType*>(static_cast<UObject*>(Container))->*Member);
		}
		else
		{
			return &(static_cast<ClassType*>(Container)->*Member);
		}
	}

	// Adapts a member function to the plain signature stored in the property. Object must be an
	// instance of the class that declares Function, since the downcast is not checked.
	template <auto Member, auto Function>
	void CallRepNotifyFunction(UObject* Object, const void* OldValue)
	{
		using MemberTraits = TMemberPointerTraits<decltype(Member)>;
		using ValueType = typename MemberTraits::MemberType;
		using FunctionClass = typename TMemberPointerTraits<decltype(Function)>::ClassType;
		FunctionClass* Target = static_cast<FunctionClass*>(Object);
		// The function's form is chosen at compile time by testing whether it can be called with
		// just the object; otherwise it must accept the old value, or the static_assert below
		// stops the build.
		if constexpr (std::is_invocable_v<decltype(Function), FunctionClass*>)
		{
			(void)OldValue;
			(Target->*Function)();
		}
		else
		{
			static_assert(std::is_invocable_v<decltype(Function), FunctionClass*, const ValueType&>,
				"A rep-notify function takes no argument or the property's previous value");
			// With no old value to hand over, the function receives the member's current value, so
			// it never gets an invalid reference. Both sides of the conditional are lvalues of the
			// same type, so Previous refers to the value and nothing is copied.
			const ValueType& Previous = OldValue ? *static_cast<const ValueType*>(OldValue)
												 : static_cast<typename MemberTraits::ClassType*>(Object)->*Member;
			(Target->*Function)(Previous);
		}
	}

	// One property of a descriptor macro; chain Condition() or RepNotifyAlways() on it.
	struct FPropertyItem
	{
		// Sole owner of the descriptor until a builder takes it, which makes the item movable but
		// not copyable.
		std::unique_ptr<FProperty> Property;

		// The && qualifier restricts chaining to temporaries, as the macros produce them. The
		// returned reference points to that same temporary, which lives until the end of the full
		// expression, here the Describe() call; do not store it in a reference for later use.
		FPropertyItem&& Condition(ELifetimeCondition InCondition) &&
		{
			Property->SetRepCondition(InCondition);
			return std::move(*this);
		}
		// Replaces the property's default, REPNOTIFY_OnChanged.
		FPropertyItem&& RepNotifyAlways() &&
		{
			Property->SetRepNotifyCondition(REPNOTIFY_Always);
			return std::move(*this);
		}
		// Member is passed again as a template argument because the item no longer knows its C++
		// type; CallRepNotifyFunction needs it to cast the old value.
		template <auto Member, auto Function>
		FPropertyItem&& WithRepNotify(const TCHAR* FunctionName) &&
		{
			Property->SetRepNotify(FName(FunctionName), &CallRepNotifyFunction<Member, Function>);
			return std::move(*this);
		}
	};

	template <auto Member>
	FPropertyItem MakeMemberProperty(const TCHAR* Name, EPropertyFlags Flags = CPF_None)
	{
		using MemberType = typename TMemberPointerTraits<decltype(Member)>::MemberType;
		FPropertyItem Item{MakeProperty<MemberType>(FName(Name))};
		Item.Property->SetAccessor(&MemberAccessor<Member>);
		// Must come after MakeProperty, whose Setup() creates the element and value properties.
		// AddPropertyFlags passes CPF_InstancedReference on to those that exist at that moment, so
		// with the order reversed the elements of an instanced array would miss the flag.
		Item.Property->AddPropertyFlags(Flags);
		return Item;
	}

	// This and the item structs below are separate types, even where their fields are alike, so
	// that overload resolution picks the matching Apply(). They keep bare string pointers; the
	// macros pass literals, which outlive the descriptor.
	struct FClassFlagsItem
	{
		EClassFlags Flags;
	};
	struct FClassConfigItem
	{
		const TCHAR* ConfigName;
	};
	struct FClassMetaItem
	{
		const TCHAR* Key;
		const TCHAR* Value;
	};
	struct FClassPackageItem
	{
		const TCHAR* PackageName;
	};
	struct FClassContentItem
	{
		const TCHAR* PackageName;
	};
	struct FStructCodecsItem
	{
		FStructCustomCodecs Codecs;
	};

	// Receives the macro's items in one Describe() call. The fold over the comma operator applies
	// them in the written order, and an empty list is valid and does nothing. An item without a
	// matching Apply() here, such as a struct codec item, is a compile error.
	class FClassBuilder
	{
	public:
		explicit FClassBuilder(UClass& InClass) : Class(InClass) {}
		template <typename... ItemTypes>
		void Describe(ItemTypes&&... Items)
		{
			(Apply(std::forward<ItemTypes>(Items)), ...);
		}

	private:
		// Taken by rvalue because the item owns its FProperty, so a named item has to be moved in
		// explicitly.
		void Apply(FPropertyItem&& Item);
		void Apply(const FClassFlagsItem& Item);
		void Apply(const FClassConfigItem& Item);
		void Apply(const FClassMetaItem& Item);
		void Apply(const FClassPackageItem& Item);
		void Apply(const FClassContentItem& Item);
		void Apply(FFunctionItem&& Item);

		// Refers to the class being built and does not own it; the builder exists only between
		// NewClass and FinishClass.
		UClass& Class;
	};

	// The struct counterpart of FClassBuilder. It accepts properties and custom codecs, so class
	// flags, config names or function items in a KSTRUCT do not compile.
	class FStructBuilder
	{
	public:
		explicit FStructBuilder(UScriptStruct& InStruct) : Struct(InStruct) {}
		template <typename... ItemTypes>
		void Describe(ItemTypes&&... Items)
		{
			(Apply(std::forward<ItemTypes>(Items)), ...);
		}

	private:
		void Apply(FPropertyItem&& Item);
		void Apply(const FStructCodecsItem& Item);

		UScriptStruct& Struct;
	};

	// ---- Class, struct and enum construction ------------------------------------------------------

	template <typename T>
	UObject* ConstructObject()
	{
		// A constructor that takes the initializer is preferred, even if the class has a default
		// constructor too. The test also succeeds for an explicit constructor.
		if constexpr (std::is_constructible_v<T, const FObjectInitializer&>)
		{
			return new T(FObjectInitializer::Get());
		}
		else
		{
			return new T();
		}
	}

	// NewClass and FinishClass bracket the description: items are applied to the class between the
	// two calls. Factory is null for classes that cannot be instantiated.
	UClass* NewClass(const TCHAR* CppName, UClass* SuperClass, UObject* (*Factory)());
	void FinishClass(UClass* Class);
	// Ops is passed by address; BuildStruct gives it a static table, and another caller would
	// likewise need one that outlives the descriptor.
	UScriptStruct* NewStruct(const TCHAR* CppName, UScriptStruct* SuperStruct, const FPropertyValueOps* Ops);
	void FinishStruct(UScriptStruct* Struct);
	void MarkInterfaceClass(UClass* Class, const void* (*Cast)(const UObject*));
	const UEnum* NewEnum(const TCHAR* EnumName, const TCHAR* ValueNames, const TArray<int64>& Values);

	// Runs inside the initialiser of the static local in T::StaticClass(), so it happens once per
	// class. Nothing called from here may ask for T::StaticClass() again, as re-entering that
	// initialiser is undefined behaviour.
	template <typename T, typename TSuper>
	UClass* BuildClass(const TCHAR* CppName)
	{
		static_assert(std::is_base_of_v<TSuper, T> && !std::is_same_v<TSuper, T>, "KCLASS: the super class must be T's base");
		UObject* (*Factory)() = nullptr;
		// An abstract T cannot be created with new, so even naming ConstructObject<T> would fail
		// to compile. Such a class keeps a null factory.
		if constexpr (!std::is_abstract_v<T>)
		{
			Factory = &ConstructObject<T>;
		}
		// TSuper::StaticClass() is evaluated before NewClass runs, so the chain of super classes
		// is built from the root downwards.
		UClass* Class = NewClass(CppName, TSuper::StaticClass(), Factory);
		FClassBuilder Builder(*Class);
		T::StaticDescribeClass(Builder);
		FinishClass(Class);
		return Class;
	}

	template <typename U>
	const void* InterfaceCast(const UObject* Object)
	{
		return dynamic_cast<const typename U::InterfaceType*>(Object);
	}

	template <typename U, typename TSuper>
	UClass* BuildInterfaceClass(const TCHAR* CppName)
	{
		// The factory is null because the U class merely describes the interface and is not meant
		// to be instantiated.
		UClass* Class = NewClass(CppName, TSuper::StaticClass(), nullptr);
		MarkInterfaceClass(Class, &InterfaceCast<U>);
		FClassBuilder Builder(*Class);
		U::StaticDescribeClass(Builder);
		FinishClass(Class);
		return Class;
	}

	template <typename T, typename TSuper>
	UScriptStruct* BuildStruct(const TCHAR* CppName)
	{
		UScriptStruct* SuperStruct = nullptr;
		// KSTRUCT passes void to mean that there is no super struct, which leaves SuperStruct
		// null. For KSTRUCT_DERIVED the super must have StaticStruct(); a Core type known only
		// through TBaseStructure cannot be used here.
		if constexpr (!std::is_void_v<TSuper>)
		{
			static_assert(std::is_base_of_v<TSuper, T>, "KSTRUCT_DERIVED: the super struct must be T's base");
			SuperStruct = TSuper::StaticStruct();
		}
		// Static, because NewStruct receives its address. Equality is off for the same reason as
		// in the struct traits: described structs are compared member by member.
		static constexpr FPropertyValueOps Ops = MakeBasicOps<T>(false);
		UScriptStruct* Struct = NewStruct(CppName, SuperStruct, &Ops);
		FStructBuilder Builder(*Struct);
		T::StaticDescribeStruct(Builder);
		FinishStruct(Struct);
		return Struct;
	}
}

// Public access to an enum's descriptor by type. Unlike a property of the enum, which works
// without names, this does not compile unless KENUM was used for E.
template <typename E>
const UEnum* StaticEnum()
{
	return Kestrune::ReflectionPrivate::GetEnumOf<E>();
}

// ---- Descriptor items ---------------------------------------------------------------------------

// A reflected member: KPROPERTY(Health) or KPROPERTY(Health, CPF_SaveGame | CPF_Net).
// Chain .Condition(COND_OwnerOnly) for a replication condition.
#define KPROPERTY(Member, ...) \
	::Kestrune::ReflectionPrivate::MakeMemberProperty<&ThisClass::Member>(TEXT(#Member) __VA_OPT__(, ) __VA_ARGS__)

// A replicated member with a rep-notify function (void OnRep_X() or void OnRep_X(const T& OldValue)).
#define KPROPERTY_REPNOTIFY(Member, Function, ...)                                                           \
	::Kestrune::ReflectionPrivate::MakeMemberProperty<&ThisClass::Member>(                                   \
		TEXT(#Member), CPF_Net | CPF_RepNotify __VA_OPT__(|) __VA_ARGS__)                                    \
		.WithRepNotify<&ThisClass::Member, &ThisClass::Function>(TEXT(#Function))

#define KCLASS_FLAGS(Flags) ::Kestrune::ReflectionPrivate::FClassFlagsItem{Flags}
// The config file of the class's Config properties: KCLASS_CONFIG(Game), KCLASS_CONFIG(Engine), ...
#define KCLASS_CONFIG(ConfigName) ::Kestrune::ReflectionPrivate::FClassConfigItem{TEXT(#ConfigName)}
// Key and Value must be written as string literals, whereas KCLASS_CONFIG turns a bare word into a
// string.
#define KCLASS_META(Key, Value) ::Kestrune::ReflectionPrivate::FClassMetaItem{TEXT(Key), TEXT(Value)}
#define KCLASS_PACKAGE(PackageName) ::Kestrune::ReflectionPrivate::FClassPackageItem{TEXT(PackageName)}
// Makes the class a content class of the package "/Game/Folder/Name": it is named "Name_C" and found
// by the path "/Game/Folder/Name.Name_C" (the content library's classes with behaviour).
#define KCLASS_CONTENT(PackageName) ::Kestrune::ReflectionPrivate::FClassContentItem{TEXT(PackageName)}
// Custom text and JSON forms of a struct (any of the four may be nullptr).
#define KSTRUCT_CODECS(ExportText, ImportText, ToJson, FromJson) \
	::Kestrune::ReflectionPrivate::FStructCodecsItem{FStructCustomCodecs{ExportText, ImportText, ToJson, FromJson}}

// ---- Class descriptors --------------------------------------------------------------------------

#define KESTRUNE_CLASS_TYPEDEFS(TClass, TSuperClass) \
public:                                              \
	using ThisClass = TClass;                        \
	using Super = TSuperClass;

// The whole descriptor inside the class body.
#define KCLASS(TClass, TSuperClass, ...)                                                                    \
	KESTRUNE_CLASS_TYPEDEFS(TClass, TSuperClass)                                                            \
	static UClass* StaticClass()                                                                            \
	{                                                                                                       \
		static UClass* const Class = ::Kestrune::ReflectionPrivate::BuildClass<TClass, TSuperClass>(TEXT(#TClass)); \
		return Class;                                                                                       \
	}                                                                                                       \
	static void StaticDescribeClass([[maybe_unused]] ::Kestrune::ReflectionPrivate::FClassBuilder& Builder) \
	{                                                                                                       \
		Builder.Describe(__VA_ARGS__);                                                                      \
	}                                                                                                       \
                                                                                                            \
public:

// The descriptor split between the class body (KCLASS_DECLARE) and a .cpp (KCLASS_DEFINE), for classes
// whose properties need types the header only forward-declares.
#define KCLASS_DECLARE(TClass, TSuperClass)                                                \
	KESTRUNE_CLASS_TYPEDEFS(TClass, TSuperClass)                                           \
	static UClass* StaticClass();                                                          \
	static void StaticDescribeClass(::Kestrune::ReflectionPrivate::FClassBuilder& Builder); \
                                                                                           \
public:

// Takes the super class from the Super alias set by KCLASS_DECLARE, so it is not repeated here.
// Use it in exactly one .cpp, where the member types are complete; the bodies are members of
// TClass, so KPROPERTY can name private members.
#define KCLASS_DEFINE(TClass, ...)                                                                           \
	UClass* TClass::StaticClass()                                                                            \
	{                                                                                                        \
		static UClass* const Class = ::Kestrune::ReflectionPrivate::BuildClass<TClass, TClass::Super>(TEXT(#TClass)); \
		return Class;                                                                                        \
	}                                                                                                        \
	void TClass::StaticDescribeClass([[maybe_unused]] ::Kestrune::ReflectionPrivate::FClassBuilder& Builder) \
	{                                                                                                        \
		Builder.Describe(__VA_ARGS__);                                                                       \
	}

// The U side of an interface (derives from UInterface); TInterface is the I class declared after it.
#define KINTERFACE(TClass, TInterface, ...)                                                                   \
	KESTRUNE_CLASS_TYPEDEFS(TClass, UInterface)                                                               \
	using InterfaceType = class TInterface;                                                                   \
	static UClass* StaticClass()                                                                              \
	{                                                                                                         \
		static UClass* const Class =                                                                          \
			::Kestrune::ReflectionPrivate::BuildInterfaceClass<TClass, UInterface>(TEXT(#TClass));             \
		return Class;                                                                                         \
	}                                                                                                         \
	static void StaticDescribeClass([[maybe_unused]] ::Kestrune::ReflectionPrivate::FClassBuilder& Builder)   \
	{                                                                                                         \
		Builder.Describe(__VA_ARGS__);                                                                        \
	}                                                                                                         \
                                                                                                              \
public:

// The I side of an interface.
#define KINTERFACE_BODY(TInterface, TUClass)                                                        \
public:                                                                                             \
	using UClassType = TUClass;                                                                     \
	virtual ~TInterface() = default;                                                                \
	/* The object that implements this interface. */                                                \
	UObject* _getUObject() const { return const_cast<UObject*>(dynamic_cast<const UObject*>(this)); } \
                                                                                                    \
public:

// ---- Struct descriptors -------------------------------------------------------------------------

#define KESTRUNE_STRUCT_BODY(TStruct, TSuperStruct, ...)                                                    \
public:                                                                                                     \
	using ThisStruct = TStruct;                                                                             \
	using ThisClass = TStruct;                                                                              \
	static UScriptStruct* StaticStruct()                                                                    \
	{                                                                                                       \
		static UScriptStruct* const Struct =                                                                \
			::Kestrune::ReflectionPrivate::BuildStruct<TStruct, TSuperStruct>(TEXT(#TStruct));               \
		return Struct;                                                                                      \
	}                                                                                                       \
	static void StaticDescribeStruct([[maybe_unused]] ::Kestrune::ReflectionPrivate::FStructBuilder& Builder) \
	{                                                                                                       \
		Builder.Describe(__VA_ARGS__);                                                                      \
	}                                                                                                       \
                                                                                                            \
public:

// The void argument stands for no super struct. The body also defines ThisClass, besides
// ThisStruct, so that KPROPERTY works the same in structs and classes.
#define KSTRUCT(TStruct, ...) KESTRUNE_STRUCT_BODY(TStruct, void __VA_OPT__(, ) __VA_ARGS__)
// The Super alias comes after the body, whose closing public: makes it accessible; a plain KSTRUCT
// has no such alias.
#define KSTRUCT_DERIVED(TStruct, TSuperStruct, ...) \
	KESTRUNE_STRUCT_BODY(TStruct, TSuperStruct __VA_OPT__(, ) __VA_ARGS__) using Super = TSuperStruct;

// ---- Enum descriptors ---------------------------------------------------------------------------

// Names an enum's values, after the enum at namespace scope: KENUM(EWorldType, EWorldType::Game, ...).
#define KENUM(TEnum, ...)                                                                                   \
	[[maybe_unused]] inline const UEnum* StaticEnumFor(TEnum*)                                             \
	{                                                                                                       \
		static const UEnum* const Enum =                                                                    \
			::Kestrune::ReflectionPrivate::BuildEnum<TEnum>(TEXT(#TEnum), TEXT(#__VA_ARGS__), {__VA_ARGS__}); \
		return Enum;                                                                                        \
	}

namespace Kestrune::ReflectionPrivate
{
	// ValueNames is the macro's argument list as one string and Values is the same list evaluated,
	// so both have the same order. KENUM(EWorldType, EWorldType::Game) passes "EWorldType::Game"
	// with the one value of that enumerator.
	template <typename E>
	const UEnum* BuildEnum(const TCHAR* EnumName, const TCHAR* ValueNames, std::initializer_list<E> Values)
	{
		TArray<int64> IntValues;
		for (E Value : Values)
		{
			// The same conversion as in GetEnumValue, so a value read from a property matches the
			// number registered here, even for a uint64-based enum whose large values turn
			// negative.
			IntValues.Add(int64(Value));
		}
		return NewEnum(EnumName, ValueNames, IntValues);
	}
}

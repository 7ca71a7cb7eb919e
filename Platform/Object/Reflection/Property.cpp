/*
 * Gives untyped access to a reflected member: a value is a plain pointer, and the property's kind
 * and its table of value operations decide how it is read, set, compared or indexed. Number,
 * object and class setters test range or class first and return false with the value unchanged
 * when it does not fit, so a caller such as the net reader can fall back. Numbers in unsigned or
 * floating form are passed on to SetIntegerValue where the kind needs its range check.
 */
#include "Object/Reflection/Property.h"

#include "Core/Misc/AssertionMacros.h"
#include "Core/String/Text.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"

#include <cmath>
#include <limits>
#include <new>

const TCHAR* LexToString(EPropertyKind Kind)
{
	switch (Kind)
	{
	case EPropertyKind::Bool: return TEXT("Bool");
	case EPropertyKind::Int8: return TEXT("Int8");
	case EPropertyKind::Int16: return TEXT("Int16");
	case EPropertyKind::Int32: return TEXT("Int32");
	case EPropertyKind::Int64: return TEXT("Int64");
	case EPropertyKind::UInt8: return TEXT("UInt8");
	case EPropertyKind::UInt16: return TEXT("UInt16");
	case EPropertyKind::UInt32: return TEXT("UInt32");
	case EPropertyKind::UInt64: return TEXT("UInt64");
	case EPropertyKind::Float: return TEXT("Float");
	case EPropertyKind::Double: return TEXT("Double");
	case EPropertyKind::String: return TEXT("String");
	case EPropertyKind::Name: return TEXT("Name");
	case EPropertyKind::Text: return TEXT("Text");
	case EPropertyKind::Enum: return TEXT("Enum");
	case EPropertyKind::Struct: return TEXT("Struct");
	case EPropertyKind::Object: return TEXT("Object");
	case EPropertyKind::WeakObject: return TEXT("WeakObject");
	case EPropertyKind::SoftObject: return TEXT("SoftObject");
	case EPropertyKind::SoftClass: return TEXT("SoftClass");
	case EPropertyKind::Class: return TEXT("Class");
	case EPropertyKind::Array: return TEXT("Array");
	case EPropertyKind::Map: return TEXT("Map");
	}
	return TEXT("Unknown");
}

// Keeps the pointer to the operations table, which has to outlive the property; other methods use
// it without a null test.
FProperty::FProperty(FName InName, EPropertyKind InKind, const FPropertyValueOps* InOps)
	: Name(InName)
	, Kind(InKind)
	, Ops(InOps)
{
}

FString FProperty::GetName() const
{
	return Name.ToString();
}

void FProperty::CallRepNotify(UObject* Object, const void* OldValue) const
{
	if (RepNotify && Object)
	{
		RepNotify(Object, OldValue);
	}
}

// Registering a callback also sets CPF_Net, so the property replicates even when
// GetLifetimeReplicatedProps does not list it.
void FProperty::SetRepNotify(FName FuncName, void (*InRepNotify)(UObject*, const void*))
{
	RepNotifyFunc = FuncName;
	RepNotify = InRepNotify;
	PropertyFlags |= CPF_Net | CPF_RepNotify;
}

const UScriptStruct* FProperty::GetStruct() const
{
	return StructGetter ? StructGetter() : nullptr;
}

UClass* FProperty::GetPropertyClass() const
{
	return ClassGetter ? ClassGetter() : nullptr;
}

const UEnum* FProperty::GetEnum() const
{
	return EnumGetter ? EnumGetter() : nullptr;
}

// Bool counts as numeric but not as integer, although GetIntegerValue and SetIntegerValue accept
// it as 0 or 1.
bool FProperty::IsNumeric() const
{
	switch (Kind)
	{
	case EPropertyKind::Bool:
	case EPropertyKind::Float:
	case EPropertyKind::Double:
		return true;
	default:
		return IsInteger();
	}
}

bool FProperty::IsInteger() const
{
	switch (Kind)
	{
	case EPropertyKind::Int8:
	case EPropertyKind::Int16:
	case EPropertyKind::Int32:
	case EPropertyKind::Int64:
	case EPropertyKind::UInt8:
	case EPropertyKind::UInt16:
	case EPropertyKind::UInt32:
	case EPropertyKind::UInt64:
	case EPropertyKind::Enum:
		return true;
	default:
		return false;
	}
}

bool FProperty::Identical(const void* A, const void* B) const
{
	// An equality in the operations table decides for any kind. The switch is for values without
	// one, such as containers whose elements have to be compared through Inner and ValueProp.
	if (Ops->Equals)
	{
		return Ops->Equals(A, B);
	}
	switch (Kind)
	{
	case EPropertyKind::Text:
		return static_cast<const FText*>(A)->EqualTo(*static_cast<const FText*>(B));
	case EPropertyKind::Struct:
		return GetStruct()->CompareScriptStruct(A, B);
	case EPropertyKind::Array:
	{
		const int32 Num = ArrayNum(A);
		if (Num != ArrayNum(B))
		{
			return false;
		}
		for (int32 Index = 0; Index < Num; ++Index)
		{
			if (!Inner->Identical(ArrayElement(A, Index), ArrayElement(B, Index)))
			{
				return false;
			}
		}
		return true;
	}
	case EPropertyKind::Map:
	{
		if (MapNum(A) != MapNum(B))
		{
			return false;
		}
		// Entry order does not matter: with equal counts and unique keys, finding each key of A in
		// B with an identical value is enough. The callback cannot stop MapForEach, so bSame turns
		// the remaining visits into no-ops.
		bool bSame = true;
		MapForEach(A, [&](const void* Key, const void* Value) {
			if (bSame)
			{
				const void* Other = MapFind(B, Key);
				bSame = Other != nullptr && ValueProp->Identical(Value, Other);
			}
		});
		return bSame;
	}
	default:
		checkf(false, "%s: no comparison for a %s property", *GetName(), LexToString(Kind));
		return false;
	}
}

namespace
{
	template <typename T>
	bool FitsIn(int64 Value)
	{
		// The upper bound is compared as unsigned, so negatives have to be let through before it,
		// as uint64 of -1 would be huge. For int8, -5 passes and 200 fails (200 > 127); for uint8,
		// -1 already fails the lower bound.
		return Value >= int64(std::numeric_limits<T>::min()) && (Value < 0 || uint64(Value) <= uint64(std::numeric_limits<T>::max()));
	}
	template <typename T>
	bool FitsInUnsigned(uint64 Value)
	{
		return Value <= uint64(std::numeric_limits<T>::max());
	}
}

bool FProperty::GetIntegerValue(const void* Value, int64& Out) const
{
	switch (Kind)
	{
	case EPropertyKind::Bool: Out = *static_cast<const bool*>(Value) ? 1 : 0; return true;
	case EPropertyKind::Int8: Out = *static_cast<const int8*>(Value); return true;
	case EPropertyKind::Int16: Out = *static_cast<const int16*>(Value); return true;
	case EPropertyKind::Int32: Out = *static_cast<const int32*>(Value); return true;
	case EPropertyKind::Int64: Out = *static_cast<const int64*>(Value); return true;
	case EPropertyKind::UInt8: Out = *static_cast<const uint8*>(Value); return true;
	case EPropertyKind::UInt16: Out = *static_cast<const uint16*>(Value); return true;
	case EPropertyKind::UInt32: Out = *static_cast<const uint32*>(Value); return true;
	case EPropertyKind::UInt64: Out = int64(*static_cast<const uint64*>(Value)); return true;
	case EPropertyKind::Enum: Out = Ops->GetEnumValue(Value); return true;
	default: return false;
	}
}

bool FProperty::GetNumericValue(const void* Value, double& Out) const
{
	switch (Kind)
	{
	case EPropertyKind::Float: Out = *static_cast<const float*>(Value); return true;
	case EPropertyKind::Double: Out = *static_cast<const double*>(Value); return true;
	// Converted directly: through GetIntegerValue a number above the int64 maximum would come out
	// negative. Numbers beyond 2^53 may be rounded.
	case EPropertyKind::UInt64: Out = double(*static_cast<const uint64*>(Value)); return true;
	default:
	{
		int64 Integer = 0;
		if (!GetIntegerValue(Value, Integer))
		{
			return false;
		}
		Out = double(Integer);
		return true;
	}
	}
}

// Writes nothing and returns false when NewValue does not fit an integer kind, rather than
// truncating it. Float and Double take any NewValue, rounded if needed: 16777217 becomes 16777216
// in a float.
bool FProperty::SetIntegerValue(void* Value, int64 NewValue) const
{
	switch (Kind)
	{
	case EPropertyKind::Bool:
		if (NewValue != 0 && NewValue != 1)
		{
			return false;
		}
		*static_cast<bool*>(Value) = NewValue != 0;
		return true;
	case EPropertyKind::Int8: if (!FitsIn<int8>(NewValue)) return false; *static_cast<int8*>(Value) = int8(NewValue); return true;
	case EPropertyKind::Int16: if (!FitsIn<int16>(NewValue)) return false; *static_cast<int16*>(Value) = int16(NewValue); return true;
	case EPropertyKind::Int32: if (!FitsIn<int32>(NewValue)) return false; *static_cast<int32*>(Value) = int32(NewValue); return true;
	case EPropertyKind::Int64: *static_cast<int64*>(Value) = NewValue; return true;
	case EPropertyKind::UInt8: if (!FitsIn<uint8>(NewValue)) return false; *static_cast<uint8*>(Value) = uint8(NewValue); return true;
	case EPropertyKind::UInt16: if (!FitsIn<uint16>(NewValue)) return false; *static_cast<uint16*>(Value) = uint16(NewValue); return true;
	case EPropertyKind::UInt32: if (!FitsIn<uint32>(NewValue)) return false; *static_cast<uint32*>(Value) = uint32(NewValue); return true;
	case EPropertyKind::UInt64: if (NewValue < 0) return false; *static_cast<uint64*>(Value) = uint64(NewValue); return true;
	case EPropertyKind::Enum:
	{
		const int32 Size = Ops->Size;
		// One signed byte takes -128 to 127, one unsigned byte 0 to 255. Size 8 is let through
		// before the shifts, which would overflow int64. Only storage is checked here, not whether
		// the enum names the value.
		const bool bFits = bEnumSigned ? (Size >= 8 || (NewValue >= -(int64(1) << (Size * 8 - 1)) && NewValue < (int64(1) << (Size * 8 - 1))))
									   : (NewValue >= 0 && (Size >= 8 || NewValue < (int64(1) << (Size * 8))));
		if (!bFits)
		{
			return false;
		}
		Ops->SetEnumValue(Value, NewValue);
		return true;
	}
	case EPropertyKind::Float: *static_cast<float*>(Value) = float(NewValue); return true;
	case EPropertyKind::Double: *static_cast<double*>(Value) = double(NewValue); return true;
	default: return false;
	}
}

bool FProperty::SetUnsignedValue(void* Value, uint64 NewValue) const
{
	if (Kind == EPropertyKind::UInt64)
	{
		*static_cast<uint64*>(Value) = NewValue;
		return true;
	}
	// Without this test 2^63 would turn into the lowest int64 in the cast and be stored in an
	// Int64 property. Float and Double refuse such numbers too, as they take the same route.
	if (NewValue > uint64(std::numeric_limits<int64>::max()))
	{
		return false;
	}
	return SetIntegerValue(Value, int64(NewValue));
}

bool FProperty::SetFloatingValue(void* Value, double NewValue) const
{
	switch (Kind)
	{
	case EPropertyKind::Float:
		// A finite number beyond float range is refused; infinity and NaN themselves are stored.
		if (std::isfinite(NewValue) && std::abs(NewValue) > double(std::numeric_limits<float>::max()))
		{
			return false;
		}
		*static_cast<float*>(Value) = float(NewValue);
		return true;
	case EPropertyKind::Double:
		*static_cast<double*>(Value) = NewValue;
		return true;
	default:
		// Integers take only whole numbers.
		if (!std::isfinite(NewValue) || std::trunc(NewValue) != NewValue || std::abs(NewValue) > 9.2e18)
		{
			return false;
		}
		// The limit of 9.2e18 lies just under 2^63, so this cast cannot overflow. The kind's own
		// range still applies: 3.0 goes into a UInt8, 300.0 does not, and 3.5 was refused above.
		return SetIntegerValue(Value, int64(NewValue));
	}
}

UObject* FProperty::GetObjectValue(const void* Value) const
{
	return Ops->GetObject ? Ops->GetObject(Value) : nullptr;
}

bool FProperty::SetObjectValue(void* Value, UObject* NewValue) const
{
	if (Ops->SetObject == nullptr)
	{
		return false;
	}
	// Null skips the class test, so it can be stored in any kind that holds objects. ReadValue
	// relies on this when it replaces a refused object by null.
	if (NewValue != nullptr && !NewValue->IsA(GetPropertyClass()))
	{
		return false;
	}
	Ops->SetObject(Value, NewValue);
	return true;
}

UClass* FProperty::GetClassValue(const void* Value) const
{
	return Ops->GetClass ? Ops->GetClass(Value) : nullptr;
}

bool FProperty::SetClassValue(void* Value, UClass* NewValue) const
{
	if (Ops->SetClass == nullptr)
	{
		return false;
	}
	if (NewValue != nullptr && !NewValue->IsChildOf(GetPropertyClass()))
	{
		return false;
	}
	Ops->SetClass(Value, NewValue);
	return true;
}

FSoftObjectPath FProperty::GetSoftPathValue(const void* Value) const
{
	return Ops->GetSoftPath ? Ops->GetSoftPath(Value) : FSoftObjectPath();
}

void FProperty::SetSoftPathValue(void* Value, const FSoftObjectPath& NewValue) const
{
	if (Ops->SetSoftPath)
	{
		Ops->SetSoftPath(Value, NewValue);
	}
}

void* FProperty::ArrayElement(void* Array, int32 Index) const
{
	checkf(Index >= 0 && Index < ArrayNum(Array), "%s: index %d out of range (%d elements)", *GetName(), Index, ArrayNum(Array));
	// Elements lie one after another, so with 12-byte elements index 3 is 36 bytes past the start.
	// Both factors are widened first, so the product does not overflow int32.
	return static_cast<uint8*>(Ops->ArrayData(Array)) + size_t(Index) * size_t(Inner->GetElementSize());
}

FPropertyValueBuffer::FPropertyValueBuffer(const FProperty& InProperty)
	: Property(InProperty)
	, Memory(::operator new(size_t(InProperty.GetElementSize()), std::align_val_t(size_t(InProperty.GetOps().Alignment))))
{
	// The memory is raw until this call: a value such as a string must be constructed before it
	// can be read into. Allocation uses the type's own alignment, which the delete in the
	// destructor has to repeat.
	Property.InitializeValue(Memory);
}

FPropertyValueBuffer::~FPropertyValueBuffer()
{
	// Destroys the value while its memory still exists, so that what it owns, such as a string's
	// characters, is released first.
	Property.DestroyValue(Memory);
	::operator delete(Memory, std::align_val_t(size_t(Property.GetOps().Alignment)));
}

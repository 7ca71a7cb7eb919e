// FArchive, FNetBitWriter, FNetBitReader and UPackageMap: the archive a struct's own network
// serialiser (NetSerialize) writes and reads with the same code, whichever the direction.
//
//     bool FMyTargetData::NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
//     {
//         Ar << Location;          // a vector: three doubles, or three floats against an older version
//         Ar << Count;             // 4 bytes, byte-swapped when the archive asks for it
//         Ar << Actor;             // an object reference: its network id through the package map
//         bOutSuccess = true;
//         return true;
//     }
//
// Numbers are written whole and little-endian, byte-swapped when IsByteSwapping(). The object version
// says how vectors, rotators, quaternions and transforms travel: from LargeWorldCoordinates on as
// doubles, before it as floats (widened to doubles when read). Object references go through the
// archive's package map as network ids; one the reading side does not know arrives as null, and one
// of the wrong class as null too. Strings carry a 32-bit length. A reader never reads past its end:
// the first short read sets the error state and zeroes what it was reading.
//
// A struct whose traits ask for a net serialiser (TStructOpsTypeTraits<T>::WithNetSerializer) and that
// is registered with KNET_STRUCT_SERIALIZER replaces its member-by-member form in every replicated
// property and remote-call argument: its bytes travel as one length-prefixed block, which the reader
// must consume exactly. Gameplay tag containers have one too (their tags by name, parents rebuilt).
// Leaves out: bit packing, quantised vectors, name tables.
//
// Not thread-safe; one archive per user.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/UObject/Object.h"

#include <type_traits>

class FNetObjectMap;
class FNetReader;
class FNetWriter;
class UClass;
class UPackageMap;
class UScriptStruct;

// Versions of the serialised forms.
enum class EKestruneObjectVersion : int32
{
	Initial = 0,
	// Vectors, rotators, quaternions and transforms as doubles.
	LargeWorldCoordinates = 1,
	Latest = LargeWorldCoordinates,
};

class FArchive
{
public:
	virtual ~FArchive() = default;

	[[nodiscard]] bool IsLoading() const { return bLoading; }
	[[nodiscard]] bool IsSaving() const { return !bLoading; }
	[[nodiscard]] bool IsError() const { return bError; }
	void SetError() { bError = true; }
	[[nodiscard]] bool IsByteSwapping() const { return bByteSwapping; }
	void SetByteSwapping(bool bEnable) { bByteSwapping = bEnable; }
	[[nodiscard]] EKestruneObjectVersion GetObjectVersion() const { return ObjectVersion; }
	void SetObjectVersion(EKestruneObjectVersion Version) { ObjectVersion = Version; }
	[[nodiscard]] bool UsesLargeWorldCoordinates() const { return ObjectVersion >= EKestruneObjectVersion::LargeWorldCoordinates; }
	[[nodiscard]] UPackageMap* GetPackageMap() const { return PackageMap; }

	// Raw bytes, never swapped.
	virtual void Serialize(void* Data, int64 Num) = 0;
	// A number of Size bytes, swapped when the archive asks for it.
	void ByteOrderSerialize(void* Value, int32 Size);

	template <typename T>
		requires std::is_arithmetic_v<T>
	FArchive& operator<<(T& Value)
	{
		if constexpr (std::is_same_v<T, bool>)
		{
			uint8 Byte = Value ? 1 : 0;
			Serialize(&Byte, 1);
			if (IsLoading())
			{
				if (Byte > 1)
				{
					SetError();
				}
				Value = Byte == 1;
			}
		}
		else
		{
			ByteOrderSerialize(&Value, int32(sizeof(T)));
		}
		return *this;
	}
	// Enums travel as their underlying integer (one raw byte for a uint8 enum).
	template <typename T>
		requires std::is_enum_v<T>
	FArchive& operator<<(T& Value)
	{
		std::underlying_type_t<T> Raw = static_cast<std::underlying_type_t<T>>(Value);
		*this << Raw;
		Value = static_cast<T>(Raw);
		return *this;
	}
	FArchive& operator<<(FString& Value);
	FArchive& operator<<(FName& Value);
	FArchive& operator<<(FVector& Value);
	FArchive& operator<<(FRotator& Value);
	FArchive& operator<<(FQuat& Value);
	FArchive& operator<<(FTransform& Value);
	// Through the package map; null without one.
	FArchive& operator<<(UObject*& Value);
	template <typename T>
		requires(std::is_base_of_v<UObject, T> && !std::is_same_v<T, UObject>)
	FArchive& operator<<(T*& Value);

protected:
	FArchive(bool bInLoading, UPackageMap* InPackageMap) : bLoading(bInLoading), PackageMap(InPackageMap) {}
	// A double read or written as a float before large-world coordinates.
	void SerializeReal(double& Value);

private:
	bool bLoading = false;
	bool bError = false;
	bool bByteSwapping = false;
	EKestruneObjectVersion ObjectVersion = EKestruneObjectVersion::Latest;
	UPackageMap* PackageMap = nullptr;
};

// Object references of one connection: network ids both sides know.
class UPackageMap
{
public:
	explicit UPackageMap(const FNetObjectMap& InObjects) : Objects(InObjects) {}
	virtual ~UPackageMap() = default;

	// Writes Object's network id, or reads one and resolves it; an unknown id, or an object that is not
	// a Class (when Class is given), reads as null. False when the archive failed.
	virtual bool SerializeObject(FArchive& Ar, const UClass* Class, UObject*& Object);

	[[nodiscard]] const FNetObjectMap& GetObjectMap() const { return Objects; }

private:
	const FNetObjectMap& Objects;
};

class FNetBitWriter : public FArchive
{
public:
	explicit FNetBitWriter(UPackageMap* InPackageMap = nullptr) : FArchive(false, InPackageMap) {}
	void Serialize(void* Data, int64 Num) override;
	[[nodiscard]] const TArray<uint8>& GetBytes() const { return Bytes; }
	[[nodiscard]] int32 GetNumBytes() const { return Bytes.Num(); }

private:
	TArray<uint8> Bytes;
};

class FNetBitReader : public FArchive
{
public:
	FNetBitReader(UPackageMap* InPackageMap, const uint8* InData, int32 InNum) : FArchive(true, InPackageMap), Data(InData), NumBytes(InNum) {}
	FNetBitReader(UPackageMap* InPackageMap, const TArray<uint8>& InBytes) : FNetBitReader(InPackageMap, InBytes.GetData(), InBytes.Num()) {}
	void Serialize(void* Out, int64 Num) override;
	[[nodiscard]] bool AtEnd() const { return Pos >= NumBytes; }
	[[nodiscard]] int32 GetBytesLeft() const { return NumBytes - Pos; }

private:
	const uint8* Data = nullptr;
	int32 NumBytes = 0;
	int32 Pos = 0;
};

// ---- Structs with their own net serialiser --------------------------------------------------------

// Specialise with WithNetSerializer = true for a struct whose NetSerialize replaces its member form.
template <typename T>
struct TStructOpsTypeTraits
{
	static constexpr bool WithNetSerializer = false;
};

namespace Kestrune::Net
{
	using FStructNetSerializeFunction = bool (*)(void* Value, FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);

	// Called from static initialisers: the struct is looked up when first needed.
	bool RegisterStructNetSerializer(UScriptStruct* (*GetStruct)(), FStructNetSerializeFunction Function);
	// The serialiser registered for Struct or one of its super structs, or null.
	FStructNetSerializeFunction FindStructNetSerializer(const UScriptStruct* Struct);

	// A struct's own form as one block in the net streams (used by the property serialisation).
	void WriteStructWithSerializer(FStructNetSerializeFunction Function, const void* Value, FNetWriter& Writer, const FNetObjectMap& Objects);
	bool ReadStructWithSerializer(FStructNetSerializeFunction Function, void* Value, FNetReader& Reader, const FNetObjectMap& Objects);

	template <typename T>
	bool CallNetSerialize(void* Value, FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
	{
		return static_cast<T*>(Value)->NetSerialize(Ar, Map, bOutSuccess);
	}
}

// Registers T's NetSerialize (put it in the .cpp that defines T's other members, so that it is linked).
#define KNET_STRUCT_SERIALIZER(T)                                                                                        \
	static_assert(TStructOpsTypeTraits<T>::WithNetSerializer, "KNET_STRUCT_SERIALIZER: the struct's traits must enable it"); \
	namespace                                                                                                            \
	{                                                                                                                    \
		[[maybe_unused]] const bool bKestruneNetSerializerRegistered_##T =                                               \
			::Kestrune::Net::RegisterStructNetSerializer(&T::StaticStruct, &::Kestrune::Net::CallNetSerialize<T>);       \
	}

template <typename T>
	requires(std::is_base_of_v<UObject, T> && !std::is_same_v<T, UObject>)
FArchive& FArchive::operator<<(T*& Value)
{
	UObject* Object = Value;
	if (PackageMap)
	{
		PackageMap->SerializeObject(*this, T::StaticClass(), Object);
	}
	else
	{
		*this << Object;
	}
	Value = static_cast<T*>(Object);
	return *this;
}

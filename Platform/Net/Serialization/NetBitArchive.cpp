/*
 * Turns values into bytes and back through one set of operators, whose direction depends on
 * whether the archive is loading or saving. Composite values break down into reals, lengths and
 * ids, which end in the virtual Serialize of the writer or the reader. The second half keeps a
 * registry of per-struct functions, filled by registration and resolved at lookup, and wraps what
 * such a function writes in a length-prefixed block of a net stream.
 */
#include "Net/Serialization/NetBitArchive.h"

#include "Net/Serialization/NetArchive.h"
#include "Net/Serialization/NetPropertySerialization.h"
#include "Object/UObject/Class.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

void FArchive::ByteOrderSerialize(void* Value, int32 Size)
{
	uint8* Bytes = static_cast<uint8*>(Value);
	if (!bByteSwapping)
	{
		Serialize(Bytes, Size);
		return;
	}
	if (IsSaving())
	{
		// Swapping happens in a copy so that saving leaves the caller's value as it was. The
		// buffer limits Size to 16 bytes.
		uint8 Swapped[16];
		for (int32 Index = 0; Index < Size; ++Index)
		{
			Swapped[Index] = Bytes[Size - 1 - Index];
		}
		Serialize(Swapped, Size);
		return;
	}
	Serialize(Bytes, Size);
	std::reverse(Bytes, Bytes + Size);
}

void FArchive::SerializeReal(double& Value)
{
	if (UsesLargeWorldCoordinates())
	{
		*this << Value;
		return;
	}
	float Narrow = float(Value);
	*this << Narrow;
	// Only loading copies the float back; doing so when saving would round the caller's double to
	// float precision.
	if (IsLoading())
	{
		Value = double(Narrow);
	}
}

FArchive& FArchive::operator<<(FString& Value)
{
	std::string Text = IsSaving() ? std::string(*Value) : std::string();
	uint32 Length = uint32(Text.size());
	*this << Length;
	if (IsLoading())
	{
		// Never trust a length: it must fit in what is left (the reader fails a short read itself).
		if (Length > uint32(FNetReader::MaxStringLength))
		{
			SetError();
			Value = FString();
			return *this;
		}
		// After a failed length read the text stays empty. A length under the cap but beyond the
		// remaining bytes still gets its buffer here, and the Serialize call below then sets the
		// error.
		Text.resize(IsError() ? 0 : Length);
	}
	if (!Text.empty())
	{
		Serialize(Text.data(), int64(Text.size()));
	}
	if (IsLoading())
	{
		Value = IsError() ? FString() : FString(Text);
	}
	return *this;
}

FArchive& FArchive::operator<<(FName& Value)
{
	FString Text = IsSaving() ? Value.ToString() : FString();
	*this << Text;
	if (IsLoading())
	{
		Value = IsError() ? FName() : FName(*Text);
	}
	return *this;
}

FArchive& FArchive::operator<<(FVector& Value)
{
	SerializeReal(Value.X);
	SerializeReal(Value.Y);
	SerializeReal(Value.Z);
	return *this;
}

FArchive& FArchive::operator<<(FRotator& Value)
{
	SerializeReal(Value.Pitch);
	SerializeReal(Value.Yaw);
	SerializeReal(Value.Roll);
	return *this;
}

FArchive& FArchive::operator<<(FQuat& Value)
{
	SerializeReal(Value.X);
	SerializeReal(Value.Y);
	SerializeReal(Value.Z);
	SerializeReal(Value.W);
	return *this;
}

FArchive& FArchive::operator<<(FTransform& Value)
{
	// Works on copies, which go back into the transform only when loading. Rotation, translation
	// and scale are 4 + 3 + 3 reals: 80 bytes as doubles, 40 as floats.
	FQuat Rotation = Value.GetRotation();
	FVector Translation = Value.GetTranslation();
	FVector Scale = Value.GetScale3D();
	*this << Rotation << Translation << Scale;
	if (IsLoading())
	{
		Value.SetComponents(Rotation, Translation, Scale);
	}
	return *this;
}

FArchive& FArchive::operator<<(UObject*& Value)
{
	if (PackageMap)
	{
		// No class is passed, so an object of whatever class is accepted here; the overload for
		// derived pointers passes T's class.
		PackageMap->SerializeObject(*this, nullptr, Value);
	}
	else
	{
		// Without a map no reference can travel: the null reference.
		uint32 NetId = 0;
		*this << NetId;
		if (IsLoading())
		{
			Value = nullptr;
		}
	}
	return *this;
}

bool UPackageMap::SerializeObject(FArchive& Ar, const UClass* Class, UObject*& Object)
{
	// Id 0 stands for the null reference: on loading it is never looked up. Saving leaves Object
	// unchanged.
	uint32 NetId = Ar.IsSaving() ? Objects.GetNetIdForObject(Object) : 0;
	Ar << NetId;
	if (Ar.IsLoading())
	{
		UObject* Found = !Ar.IsError() && NetId != 0 ? Objects.GetObjectForNetId(NetId) : nullptr;
		Object = Found && (!Class || Found->IsA(Class)) ? Found : nullptr;
	}
	return !Ar.IsError();
}

void FNetBitWriter::Serialize(void* Data, int64 Num)
{
	if (Num <= 0)
	{
		return;
	}
	const int32 Start = Bytes.Num();
	Bytes.SetNum(Start + int32(Num));
	std::memcpy(Bytes.GetData() + Start, Data, size_t(Num));
}

void FNetBitReader::Serialize(void* Out, int64 Num)
{
	if (Num <= 0)
	{
		return;
	}
	// Once the error is set, later reads fail too, even if they would fit. The position stays put
	// and the output is zeroed, so callers see zeros instead of uninitialised memory.
	if (IsError() || Num > int64(NumBytes - Pos))
	{
		SetError();
		std::memset(Out, 0, size_t(Num));
		return;
	}
	std::memcpy(Out, Data + Pos, size_t(Num));
	Pos += int32(Num);
}

namespace Kestrune::Net
{
	namespace
	{
		struct FSerializerRegistry
		{
			std::mutex Mutex;
			// Registrations happen in static initialisers; once resolved, lookups read the map alone.
			std::atomic<bool> bHasPending{false};
			std::vector<std::pair<UScriptStruct* (*)(), FStructNetSerializeFunction>> Pending;
			std::unordered_map<const UScriptStruct*, FStructNetSerializeFunction> ByStruct;
		};

		FSerializerRegistry& Registry()
		{
			// Built on first use, so a static initialiser in another source file can register
			// before this file's own statics would have been set up.
			static FSerializerRegistry Instance;
			return Instance;
		}
	}

	// GameplayTagNetSerialization.cpp.
	void RegisterBuiltInStructSerializers();

	bool RegisterStructNetSerializer(UScriptStruct* (*GetStruct)(), FStructNetSerializeFunction Function)
	{
		FSerializerRegistry& Found = Registry();
		std::lock_guard Lock(Found.Mutex);
		// Stores the getter without calling it, since the struct may not be ready during static
		// initialisation. The constant true result lets a registration initialise a variable.
		Found.Pending.emplace_back(GetStruct, Function);
		Found.bHasPending = true;
		return true;
	}

	FStructNetSerializeFunction FindStructNetSerializer(const UScriptStruct* Struct)
	{
		// The platform's own serialisers, registered from here so that they are always linked.
		[[maybe_unused]] static const bool bBuiltIns = [] {
			RegisterBuiltInStructSerializers();
			return true;
		}();
		FSerializerRegistry& Found = Registry();
		if (Found.bHasPending.load(std::memory_order_acquire))
		{
			std::unique_lock Lock(Found.Mutex);
			// The list is taken and the flag cleared before the lock is released. A lookup made
			// from inside GetStruct then skips this branch instead of locking again, and a
			// registration made meanwhile raises the flag for a later lookup.
			auto Pending = std::move(Found.Pending);
			Found.Pending.clear();
			Found.bHasPending = false;
			// StaticStruct may build a struct and so describe its members: not under the lock.
			Lock.unlock();
			std::vector<std::pair<const UScriptStruct*, FStructNetSerializeFunction>> Resolved;
			for (const auto& [GetStruct, Function] : Pending)
			{
				Resolved.emplace_back(GetStruct(), Function);
			}
			Lock.lock();
			for (const auto& [ResolvedStruct, Function] : Resolved)
			{
				// A later registration for the same struct replaces the earlier one.
				Found.ByStruct[ResolvedStruct] = Function;
			}
		}
		if (Found.ByStruct.empty())
		{
			return nullptr;
		}
		// Goes from the struct up through its supers, so the nearest registration wins: with A and
		// B registered and C deriving from B, which derives from A, C gets B's function.
		for (const UScriptStruct* Each = Struct; Each; Each = Each->GetSuperScriptStruct())
		{
			const auto It = Found.ByStruct.find(Each);
			if (It != Found.ByStruct.end())
			{
				return It->second;
			}
		}
		return nullptr;
	}

	void WriteStructWithSerializer(FStructNetSerializeFunction Function, const void* Value, FNetWriter& Writer, const FNetObjectMap& Objects)
	{
		UPackageMap Map(Objects);
		FNetBitWriter Ar(&Map);
		bool bSuccess = true;
		// The same routine reads and writes; writing does not change the value.
		Function(const_cast<void*>(Value), Ar, &Map, bSuccess);
		// The length prefix lets the reading side isolate these bytes from whatever follows in the
		// stream.
		Writer.WriteBlock(Ar.GetBytes());
	}

	bool ReadStructWithSerializer(FStructNetSerializeFunction Function, void* Value, FNetReader& Reader, const FNetObjectMap& Objects)
	{
		// An empty placeholder, replaced by ReadBlock with a reader over the struct's bytes.
		FNetReader Block(nullptr, 0);
		if (!Reader.ReadBlock(Block))
		{
			return false;
		}
		TArray<uint8> Bytes;
		Bytes.SetNum(Block.GetRemaining());
		if (Bytes.Num() > 0 && !Block.ReadBytes(Bytes.GetData(), Bytes.Num()))
		{
			Reader.SetError(TEXT("struct block unreadable"));
			return false;
		}
		UPackageMap Map(Objects);
		// Ar keeps a pointer into Bytes, so Bytes has to stay alive and unchanged while Function
		// runs.
		FNetBitReader Ar(&Map, Bytes);
		bool bSuccess = true;
		const bool bResult = Function(Value, Ar, &Map, bSuccess);
		// The function can report failure by its return value, its success flag or the archive's
		// error. Each is passed on to Reader, so the outer stream stops as well; Value may already
		// be partly overwritten.
		if (!bResult || !bSuccess || Ar.IsError())
		{
			Reader.SetError(TEXT("struct serialiser failed to read its block"));
			return false;
		}
		// Both sides must agree on the layout: if the block holds 12 bytes and the function reads
		// 8, the 4 left over make the read fail.
		if (!Ar.AtEnd())
		{
			Reader.SetError(FString::Printf(TEXT("%d bytes left over in a struct block"), Ar.GetBytesLeft()));
			return false;
		}
		return true;
	}
}

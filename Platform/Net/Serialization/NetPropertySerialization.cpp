/*
 * Turns reflected values into net stream data and back, choosing the encoding by property kind and
 * recursing through structs, arrays and maps. The stream carries no property names or kinds, so
 * both sides must walk matching descriptors in the same order, and a case in ReadValue has to
 * consume exactly what its twin in WriteValue put there. Writing reports nothing, while reading
 * returns false as soon as something fails and passes that up through the recursion. Nothing is
 * kept between calls: the stream position and the caller's object map are the whole context.
 */
#include "Net/Serialization/NetPropertySerialization.h"

#include "Core/String/Name.h"
#include "Core/String/Text.h"
#include "Core/Templates/Utility.h"
#include "Engine/World/World.h"
#include "Net/Serialization/NetBitArchive.h"
#include "Object/Reflection/Property.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/SoftObjectPath.h"

namespace Kestrune::Net
{
	namespace
	{
		// Names and paths are short; a hostile peer must not grow the name table with huge entries.
		constexpr int32 MaxNameLength = 1024;

		// Content objects (assets, their subobjects, classes' default objects) have the same path on both
		// sides: a reference to one that has no net id travels as its path. Nothing inside a world does.
		bool IsStablePath(const FString& Path)
		{
			// Both ends use this test: the writer on the package name, the reader on the received
			// path. The match is case-sensitive and includes the closing slash, so
			// /Game/Props/Crate passes while /game/Props/Crate and /GameData/Crate do not.
			return Path.StartsWith(TEXT("/Game/"), ESearchCase::CaseSensitive) || Path.StartsWith(TEXT("/Script/"), ESearchCase::CaseSensitive);
		}

		FString StablePathOf(const UObject* Object)
		{
			// A world is tested as well as its contents, because a world is not its own outer:
			// GetTypedOuter alone would let it through to the package test.
			if (Object == nullptr || Object->IsA<UWorld>() || Object->GetTypedOuter<UWorld>() != nullptr)
			{
				return FString();
			}
			const UObject* Package = Object->GetPackage();
			if (Package == nullptr || Package == Object || !IsStablePath(Package->GetName()))
			{
				return FString();
			}
			return Object->GetPathName();
		}

		template <typename T>
		void WriteNumber(const void* Value, FNetWriter& Writer)
		{
			Writer.WriteValue(*static_cast<const T*>(Value));
		}

		// Reads into a local first, so a failed read leaves the old number in Value.
		template <typename T>
		bool ReadNumber(void* Value, FNetReader& Reader)
		{
			T Number{};
			if (!Reader.ReadValue(Number))
			{
				return false;
			}
			*static_cast<T*>(Value) = Number;
			return true;
		}
	}

	void WriteStruct(const UScriptStruct& Struct, const void* Value, FNetWriter& Writer, const FNetObjectMap& Objects)
	{
		// A registered serializer takes over the whole struct, so the member loop and its
		// CPF_RepSkip test are not reached. ReadStruct makes the same lookup first; a struct with
		// a serializer on one side only would be misread.
		if (const FStructNetSerializeFunction Serializer = FindStructNetSerializer(&Struct))
		{
			WriteStructWithSerializer(Serializer, Value, Writer, Objects);
			return;
		}
		for (const FProperty* Member : Struct.GetProperties())
		{
			if (!Member->HasAnyPropertyFlags(CPF_RepSkip))
			{
				WriteValue(*Member, Member->ContainerPtrToValuePtr(Value), Writer, Objects);
			}
		}
	}

	bool ReadStruct(const UScriptStruct& Struct, void* Value, FNetReader& Reader, const FNetObjectMap& Objects)
	{
		if (const FStructNetSerializeFunction Serializer = FindStructNetSerializer(&Struct))
		{
			return ReadStructWithSerializer(Serializer, Value, Reader, Objects);
		}
		for (const FProperty* Member : Struct.GetProperties())
		{
			// A skipped member was not written, so it must not be read either; it keeps whatever
			// Value held before. The flag has to agree on both sides, or the members after it are
			// read from the wrong place.
			if (!Member->HasAnyPropertyFlags(CPF_RepSkip) && !ReadValue(*Member, Member->ContainerPtrToValuePtr(Value), Reader, Objects))
			{
				return false;
			}
		}
		return true;
	}

	void WriteValue(const FProperty& Property, const void* Value, FNetWriter& Writer, const FNetObjectMap& Objects)
	{
		switch (Property.GetKind())
		{
		case EPropertyKind::Bool: Writer.WriteBool(*static_cast<const bool*>(Value)); break;
		case EPropertyKind::Int8: WriteNumber<int8>(Value, Writer); break;
		case EPropertyKind::Int16: WriteNumber<int16>(Value, Writer); break;
		case EPropertyKind::Int32: WriteNumber<int32>(Value, Writer); break;
		case EPropertyKind::Int64: WriteNumber<int64>(Value, Writer); break;
		case EPropertyKind::UInt8: WriteNumber<uint8>(Value, Writer); break;
		case EPropertyKind::UInt16: WriteNumber<uint16>(Value, Writer); break;
		case EPropertyKind::UInt32: WriteNumber<uint32>(Value, Writer); break;
		case EPropertyKind::UInt64: WriteNumber<uint64>(Value, Writer); break;
		case EPropertyKind::Float: WriteNumber<float>(Value, Writer); break;
		case EPropertyKind::Double: WriteNumber<double>(Value, Writer); break;
		case EPropertyKind::String: Writer.WriteString(*static_cast<const FString*>(Value)); break;
		case EPropertyKind::Name: Writer.WriteString(static_cast<const FName*>(Value)->ToString()); break;
		case EPropertyKind::Text: Writer.WriteString(static_cast<const FText*>(Value)->ToString()); break;
		// Widened to int64 whatever the enum's own size, so the stream form does not depend on its
		// storage type.
		case EPropertyKind::Enum: Writer.WriteValue(int64(Property.GetOps().GetEnumValue(Value))); break;
		case EPropertyKind::Struct:
			WriteStruct(*Property.GetStruct(), Value, Writer, Objects);
			break;
		case EPropertyKind::Object:
		case EPropertyKind::WeakObject:
		{
			const UObject* Object = Property.GetObjectValue(Value);
			const uint32 NetId = Objects.GetNetIdForObject(Object);
			// The id comes first and tells the reader what follows: a path string after 0, nothing
			// after another number. The string is written even when it is empty, since the reader
			// expects one after 0.
			Writer.WriteUInt32(NetId);
			if (NetId == 0)
			{
				Writer.WriteString(StablePathOf(Object));
			}
			break;
		}
		case EPropertyKind::SoftObject:
		case EPropertyKind::SoftClass:
			Writer.WriteString(Property.GetSoftPathValue(Value).ToString());
			break;
		case EPropertyKind::Class:
		{
			const UClass* Class = Property.GetClassValue(Value);
			Writer.WriteString(Class ? Class->GetPathName() : FString());
			break;
		}
		case EPropertyKind::Array:
		{
			const FProperty& Inner = *Property.GetInner();
			const int32 Num = Property.ArrayNum(Value);
			Writer.WriteUInt32(uint32(Num));
			for (int32 Index = 0; Index < Num; ++Index)
			{
				WriteValue(Inner, Property.ArrayElement(Value, Index), Writer, Objects);
			}
			break;
		}
		case EPropertyKind::Map:
		{
			const FProperty& KeyProp = *Property.GetInner();
			const FProperty& ValueProp = *Property.GetValueProperty();
			Writer.WriteUInt32(uint32(Property.MapNum(Value)));
			// Key, then value, in the order MapForEach visits. The reader rebuilds the map by key,
			// so that order need not match on the two sides.
			Property.MapForEach(Value, [&](const void* Key, const void* MapValue) {
				WriteValue(KeyProp, Key, Writer, Objects);
				WriteValue(ValueProp, MapValue, Writer, Objects);
			});
			break;
		}
		}
	}

	bool ReadValue(const FProperty& Property, void* Value, FNetReader& Reader, const FNetObjectMap& Objects)
	{
		// An earlier failure stops the read here, before Value is overwritten with data from a
		// broken stream.
		if (Reader.IsError())
		{
			return false;
		}
		switch (Property.GetKind())
		{
		case EPropertyKind::Bool: return Reader.ReadBool(*static_cast<bool*>(Value));
		case EPropertyKind::Int8: return ReadNumber<int8>(Value, Reader);
		case EPropertyKind::Int16: return ReadNumber<int16>(Value, Reader);
		case EPropertyKind::Int32: return ReadNumber<int32>(Value, Reader);
		case EPropertyKind::Int64: return ReadNumber<int64>(Value, Reader);
		case EPropertyKind::UInt8: return ReadNumber<uint8>(Value, Reader);
		case EPropertyKind::UInt16: return ReadNumber<uint16>(Value, Reader);
		case EPropertyKind::UInt32: return ReadNumber<uint32>(Value, Reader);
		case EPropertyKind::UInt64: return ReadNumber<uint64>(Value, Reader);
		case EPropertyKind::Float: return ReadNumber<float>(Value, Reader);
		case EPropertyKind::Double: return ReadNumber<double>(Value, Reader);
		case EPropertyKind::String: return Reader.ReadString(*static_cast<FString*>(Value));
		case EPropertyKind::Name:
		{
			FString Text;
			if (!Reader.ReadString(Text, MaxNameLength))
			{
				return false;
			}
			*static_cast<FName*>(Value) = Text.IsEmpty() ? FName() : FName(Text);
			return true;
		}
		case EPropertyKind::Text:
		{
			FString Text;
			if (!Reader.ReadString(Text))
			{
				return false;
			}
			*static_cast<FText*>(Value) = FText::FromString(MoveTemp(Text));
			return true;
		}
		case EPropertyKind::Enum:
		{
			int64 Number = 0;
			if (!Reader.ReadValue(Number))
			{
				return false;
			}
			// An enum whose values are known takes only those.
			if (const UEnum* Enum = Property.GetEnum())
			{
				bool bKnown = false;
				for (int32 Index = 0; Index < Enum->NumEnums() && !bKnown; ++Index)
				{
					bKnown = Enum->GetValueByIndex(Index) == Number;
				}
				// With known values 0, 1 and 2, a received 7 puts the reader in its error state
				// and Value stays as it was.
				if (!bKnown)
				{
					Reader.SetError(FString::Printf(TEXT("%lld is not a value of %s"), static_cast<long long>(Number), *Enum->GetFName().ToString()));
					return false;
				}
			}
			Property.GetOps().SetEnumValue(Value, Number);
			return true;
		}
		case EPropertyKind::Struct:
			return ReadStruct(*Property.GetStruct(), Value, Reader, Objects);
		case EPropertyKind::Object:
		case EPropertyKind::WeakObject:
		{
			uint32 NetId = 0;
			if (!Reader.ReadUInt32(NetId))
			{
				return false;
			}
			UObject* Object = nullptr;
			if (NetId != 0)
			{
				Object = Objects.GetObjectForNetId(NetId);
			}
			else
			{
				FString Path;
				if (!Reader.ReadString(Path, MaxNameLength))
				{
					return false;
				}
				// Only an object this side has already: a peer's path never loads anything.
				Object = !Path.IsEmpty() && IsStablePath(Path) ? StaticFindObject(nullptr, nullptr, Path) : nullptr;
			}
			// An object of the wrong class reads as null rather than landing in a typed pointer.
			if (!Property.SetObjectValue(Value, Object))
			{
				Property.SetObjectValue(Value, nullptr);
			}
			return true;
		}
		case EPropertyKind::SoftObject:
		case EPropertyKind::SoftClass:
		{
			FString Path;
			if (!Reader.ReadString(Path, MaxNameLength))
			{
				return false;
			}
			Property.SetSoftPathValue(Value, FSoftObjectPath(Path));
			return true;
		}
		case EPropertyKind::Class:
		{
			FString Path;
			if (!Reader.ReadString(Path, MaxNameLength))
			{
				return false;
			}
			// An empty path stands for no class. A class that does not derive from the property's
			// class is refused by SetClassValue and replaced by null, so the read still succeeds.
			UClass* Class = Path.IsEmpty() ? nullptr : FindClass(Path);
			if (!Property.SetClassValue(Value, Class))
			{
				Property.SetClassValue(Value, nullptr);
			}
			return true;
		}
		case EPropertyKind::Array:
		{
			const FProperty& Inner = *Property.GetInner();
			int32 Num = 0;
			if (!Reader.ReadCount(Num, 1))
			{
				return false;
			}
			Property.ArrayResize(Value, Num);
			for (int32 Index = 0; Index < Num; ++Index)
			{
				if (!ReadValue(Inner, Property.ArrayElement(Value, Index), Reader, Objects))
				{
					return false;
				}
			}
			return true;
		}
		case EPropertyKind::Map:
		{
			const FProperty& KeyProp = *Property.GetInner();
			const FProperty& ValueProp = *Property.GetValueProperty();
			int32 Num = 0;
			if (!Reader.ReadCount(Num, 2))
			{
				return false;
			}
			// Cleared first so that entries missing from the stream do not survive from the
			// earlier value.
			Property.MapEmpty(Value);
			for (int32 Index = 0; Index < Num; ++Index)
			{
				// The key is completed in its own buffer before the lookup, because a map places
				// an entry by its key. The value is then read straight into the entry; a key sent
				// twice lands in the same entry, the later value over the earlier.
				FPropertyValueBuffer Key(KeyProp);
				if (!ReadValue(KeyProp, Key.Get(), Reader, Objects))
				{
					return false;
				}
				if (!ReadValue(ValueProp, Property.MapFindOrAdd(Value, Key.Get()), Reader, Objects))
				{
					return false;
				}
			}
			return true;
		}
		}
		// Reached only for a kind without a case above. The error is set so that a false result
		// still comes with a failed reader.
		Reader.SetError(TEXT("unknown property kind"));
		return false;
	}
}

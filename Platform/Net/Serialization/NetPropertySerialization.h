// Writing and reading reflected values (any property kind the object layer describes) to the net streams.
//
// Object references travel as network ids, resolved through an FNetObjectMap; a reference to a content
// object without an id (an asset, its subobjects, a default object: anything under "/Game/" or "/Script/"
// outside a world) travels as its path and reads as the object of that path this side has loaded. An
// object the other side does not know reads as null. Classes and soft references travel as paths. Structs write their
// properties in descriptor order, skipping those flagged CPF_RepSkip. A read never half-writes: callers
// read into a scratch value and copy it in when the read succeeded (see FNetPropertyScratch).
//
// Game thread (object lookups).
#pragma once

#include "Core/CoreTypes.h"
#include "Net/Serialization/NetArchive.h"

class FProperty;
class UObject;
class UScriptStruct;

// The id of every object both sides know. 0 is "no object".
class FNetObjectMap
{
public:
	virtual ~FNetObjectMap() = default;
	// The id of Object on this side, or 0 when the other side cannot know it.
	[[nodiscard]] virtual uint32 GetNetIdForObject(const UObject* Object) const = 0;
	// The object with that id, or null.
	[[nodiscard]] virtual UObject* GetObjectForNetId(uint32 NetId) const = 0;
};

namespace Kestrune::Net
{
	// Writes the value Value points to (a value pointer, not a container).
	void WriteValue(const FProperty& Property, const void* Value, FNetWriter& Writer, const FNetObjectMap& Objects);
	// Reads into Value; false (with the reader in its error state) on malformed input. Value may then
	// hold a partial result: read into a scratch copy.
	bool ReadValue(const FProperty& Property, void* Value, FNetReader& Reader, const FNetObjectMap& Objects);

	// The same for a whole struct instance, member by member.
	void WriteStruct(const UScriptStruct& Struct, const void* Value, FNetWriter& Writer, const FNetObjectMap& Objects);
	bool ReadStruct(const UScriptStruct& Struct, void* Value, FNetReader& Reader, const FNetObjectMap& Objects);
}

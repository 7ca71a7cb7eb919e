// FUniqueNetIdRepl: the unique id of a player's online identity, as carried through login.
// Here an id is an opaque string (the session layer makes them); an empty id is invalid.
#pragma once

#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"

struct FUniqueNetIdRepl
{
	FUniqueNetIdRepl() = default;
	explicit FUniqueNetIdRepl(FString InId) : Id(MoveTemp(InId)) {}

	bool IsValid() const { return !Id.IsEmpty(); }
	FString ToString() const { return Id; }

	bool operator==(const FUniqueNetIdRepl& Other) const { return Id.Equals(Other.Id, ESearchCase::CaseSensitive); }
	bool operator!=(const FUniqueNetIdRepl& Other) const { return !(*this == Other); }
	friend uint32 GetTypeHash(const FUniqueNetIdRepl& Value) { return GetTypeHash(Value.Id); }

private:
	FString Id;
};

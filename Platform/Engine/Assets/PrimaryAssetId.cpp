/*
 * Converts primary asset ids to and from "Type:Name" text, for plain strings, property text and
 * JSON. The conversions share ParseTypeAndName and ToString; the property importers go through
 * ParseOrFail, which tells an empty id from a malformed one.
 */
#include "Engine/Assets/PrimaryAssetId.h"

#include "Object/Reflection/PropertyText.h"

#include <nlohmann/json.hpp>

namespace
{
	// Empty text is the invalid id; anything else must be a well-formed "Type:Name".
	bool ParseOrFail(const FString& Text, FPrimaryAssetId& OutId, FString* OutError)
	{
		if (Text.TrimStartAndEnd().IsEmpty())
		{
			OutId = FPrimaryAssetId();
			return true;
		}
		if (FPrimaryAssetId::ParseTypeAndName(Text, OutId))
		{
			return true;
		}
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("'%s' is not a primary asset id (Type:Name)"), *Text);
		}
		return false;
	}
}

// Malformed text gives the invalid id without an error; call ParseTypeAndName to learn whether it
// parsed.
FPrimaryAssetId::FPrimaryAssetId(const FString& TypeAndName)
	: FPrimaryAssetId(FromString(TypeAndName))
{
}

FString FPrimaryAssetId::ToString() const
{
	// The empty text reads back as the invalid id in ParseOrFail, so an unset id survives a round
	// trip.
	if (!IsValid())
	{
		return FString();
	}
	return PrimaryAssetType.ToString() + FString(TEXT(":")) + PrimaryAssetName.ToString();
}

bool FPrimaryAssetId::ParseTypeAndName(const FString& TypeAndName, FPrimaryAssetId& OutId)
{
	// Reset first, so a failed parse leaves the invalid id and not the caller's old one.
	OutId = FPrimaryAssetId();
	// Splits at the first colon: "Map:A:B" gives the type "Map" and the name "A:B". Spaces around
	// either part are trimmed.
	const int32 Separator = TypeAndName.Find(TEXT(":"));
	if (Separator == INDEX_NONE)
	{
		return false;
	}
	const FString Type = TypeAndName.Left(Separator).TrimStartAndEnd();
	const FString Name = TypeAndName.Mid(Separator + 1).TrimStartAndEnd();
	if (Type.IsEmpty() || Name.IsEmpty())
	{
		return false;
	}
	OutId = FPrimaryAssetId(FPrimaryAssetType(FName(*Type)), FName(*Name));
	return true;
}

FPrimaryAssetId FPrimaryAssetId::FromString(const FString& TypeAndName)
{
	FPrimaryAssetId Id;
	ParseTypeAndName(TypeAndName, Id);
	return Id;
}

FString FPrimaryAssetId::ExportTextItem(const void* Value)
{
	return FPropertyText::QuoteString(static_cast<const FPrimaryAssetId*>(Value)->ToString());
}

bool FPrimaryAssetId::ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError)
{
	FString Token;
	if (!FPropertyText::ReadToken(Buffer, Token, true, OutError))
	{
		return false;
	}
	// Parsed into a local, so a bad token leaves the property's value unchanged.
	FPrimaryAssetId Id;
	if (!ParseOrFail(Token, Id, OutError))
	{
		return false;
	}
	*static_cast<FPrimaryAssetId*>(Value) = Id;
	return true;
}

// An invalid id is written as an empty string, not as null; FromJson accepts both.
void FPrimaryAssetId::ToJson(const void* Value, nlohmann::json& OutJson)
{
	OutJson = static_cast<const FPrimaryAssetId*>(Value)->ToString().ToStdString();
}

bool FPrimaryAssetId::FromJson(const nlohmann::json& Json, void* Value, FString* OutError)
{
	FPrimaryAssetId Id;
	// Null skips the parsing and stores the default id, which clears the property. On failure
	// Value is not touched.
	if (!Json.is_null())
	{
		if (!Json.is_string())
		{
			if (OutError)
			{
				*OutError = TEXT("expected a primary asset id string (Type:Name)");
			}
			return false;
		}
		if (!ParseOrFail(FString(Json.get<std::string>()), Id, OutError))
		{
			return false;
		}
	}
	*static_cast<FPrimaryAssetId*>(Value) = Id;
	return true;
}

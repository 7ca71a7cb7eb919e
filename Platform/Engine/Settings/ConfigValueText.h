// The engine's config text form of property values, converted to and from the object layer's JSON
// form so that config loading reuses the descriptor-driven JSON reader:
//   bool True/False (also 1/0, yes/no); numbers; strings and names as written (quoted inside
//   structs); enums by value name or number; object, class and soft references as paths or None;
//   structs as (Member=Value,...); arrays inside structs as (A,B,C); maps as ((Key,Value),...);
//   texts as a string, NSLOCTEXT("Namespace","Key","Source") or INVTEXT("Source").
// Structs with their own text codec use it.
// Pure functions, any thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

#include <nlohmann/json.hpp>

class FProperty;

namespace ConfigValueText
{
	// Text of one value (a top-level ini value or an array element) to the JSON the property's
	// JSON reader takes. False with OutError when the text does not fit the property.
	bool TextToJson(const FProperty& Property, const FString& Text, nlohmann::json& OutJson, FString* OutError = nullptr);

	// The text form of a value of Property held in Value (not a container).
	FString ValueToText(const FProperty& Property, const void* Value);
}

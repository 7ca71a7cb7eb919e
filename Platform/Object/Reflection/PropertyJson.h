// Descriptor-driven JSON: writes and reads the reflected properties of objects and structs. Data assets,
// save records and debug dumps use it.
//
// The JSON form of each kind:
//   bool -> true/false; integers -> numbers (range-checked on read); float/double -> numbers;
//   FString, FName -> strings; FText -> a string, or {"Namespace","Key","SourceString"} for a localisable
//   text; enums -> their integer (a value name is accepted on read when the enum registers names);
//   structs -> an object of their properties, or the struct's own form (FGameplayTag: the tag string);
//   object and weak references -> the object path or null; an Instanced object reference ->
//   {"$Class": "<class path>", ...its properties}; soft references and class references -> the path
//   string or null; arrays -> arrays; maps -> an object when every key writes as a string, else an
//   array of {"Key": ..., "Value": ...}.
//
// Reading is all or nothing at the top level: every property is read into a copy first, and the object
// or struct changes only when the whole document was valid. Errors name the property path
// ("Entries[2].Tag: expected a string, got a number"). Properties missing from the JSON keep their
// values; unknown keys are reported in the log and skipped (or refused, bRefuseUnknownProperties). An object path that names nothing leaves the
// reference empty with a warning, or fails the read for a CPF_RequiredReference property. Property names match ignoring case.
// Failures are return values; nothing here throws.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Object/UObject/ObjectMacros.h"

#include <nlohmann/json.hpp>

class FProperty;
class UObject;
class UStruct;
class UScriptStruct;

struct FPropertyJsonOptions
{
	// Top-level properties must have all of these (CPF_SaveGame for save records, CPF_Config for settings).
	EPropertyFlags RequiredFlags = CPF_None;
	// Properties with any of these are skipped at every level.
	EPropertyFlags SkipFlags = CPF_Transient;
	// Reading: a key that names no property fails the read instead of being skipped with a warning.
	bool bRefuseUnknownProperties = false;
};

class FPropertyJson
{
public:
	// Writing.
	static nlohmann::json ObjectToJson(const UObject* Object, const FPropertyJsonOptions& Options = {});
	static nlohmann::json StructToJson(const UScriptStruct* Struct, const void* StructValue, const FPropertyJsonOptions& Options = {});
	static nlohmann::json PropertyValueToJson(const FProperty& Property, const void* Value, const FPropertyJsonOptions& Options = {});
	static FString ObjectToJsonString(const UObject* Object, const FPropertyJsonOptions& Options = {}, bool bPretty = true);

	// Reading. Object (or StructValue) is unchanged when false is returned.
	static bool JsonToObject(const nlohmann::json& Json, UObject* Object, FString* OutError = nullptr,
		const FPropertyJsonOptions& Options = {});
	static bool JsonStringToObject(const FString& JsonText, UObject* Object, FString* OutError = nullptr,
		const FPropertyJsonOptions& Options = {});
	static bool JsonToStruct(const nlohmann::json& Json, const UScriptStruct* Struct, void* StructValue, FString* OutError = nullptr,
		const FPropertyJsonOptions& Options = {});
	// One value. Owner is the object that owns Instanced subobjects created while reading (may be null).
	static bool JsonToPropertyValue(const FProperty& Property, const nlohmann::json& Json, void* Value, UObject* Owner,
		FString* OutError = nullptr, const FPropertyJsonOptions& Options = {});

	// Arrays and objects nest at most this deep in a document that ParseJson accepts.
	static constexpr int32 MaxDepth = 128;

	// Parses text; false with a message saying where on malformed JSON, on a number beyond a double's
	// range and on a document nested deeper than MaxDepth. Never throws.
	static bool ParseJson(const FString& JsonText, nlohmann::json& OutJson, FString* OutError = nullptr);
};

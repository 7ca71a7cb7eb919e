/*
 * Converts reflected property values to JSON and back. Writing recurses through WriteProperties
 * and WriteValue. Reading recurses through ReadValue into temporary buffers, and ReadTopLevel and
 * JsonToPropertyValue copy those to the destination only once all the JSON has been read. One
 * FReadContext travels through each such read with the options, the first error and the subobjects
 * made so far. A struct with custom codecs is handed to them whole, in both directions. JSON text
 * goes through ParseJson first, which limits the nesting that the recursion has to follow.
 */
#include "Object/Reflection/PropertyJson.h"

#include "Core/Logging/Log.h"
#include "Core/String/Text.h"
#include "Object/Reflection/Property.h"
#include "Object/UObject/Class.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SoftObjectPath.h"
#include "Object/UObject/UObjectGlobals.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogPropertyJson, Log, All);

using nlohmann::json;

namespace
{
	// Reserved key holding the class of an inline object. The readers step over it instead of
	// looking it up as a property, so it is not reported as unknown.
	const char* const ClassKey = "$Class";

	// The names carry their article because they end the sentence built by FReadContext::Expected,
	// as in "expected a boolean, got a string".
	const char* JsonTypeName(const json& Value)
	{
		switch (Value.type())
		{
		case json::value_t::null: return "null";
		case json::value_t::boolean: return "a boolean";
		case json::value_t::number_integer:
		case json::value_t::number_unsigned:
		case json::value_t::number_float: return "a number";
		case json::value_t::string: return "a string";
		case json::value_t::array: return "an array";
		case json::value_t::object: return "an object";
		default: return "something else";
		}
	}

	std::string ToStd(const FString& String) { return String.ToStdString(); }

	// ---- Writing ------------------------------------------------------------------------------------

	bool ShouldWrite(const FProperty& Property, const FPropertyJsonOptions& Options, bool bTopLevel)
	{
		// SkipFlags apply at every depth.
		if (Property.HasAnyPropertyFlags(Options.SkipFlags))
		{
			return false;
		}
		// RequiredFlags select only among the top-level properties. Once an outer property is
		// chosen, the members of its struct or inline object are written without carrying those
		// flags themselves.
		return !bTopLevel || Property.HasAllPropertyFlags(Options.RequiredFlags);
	}

	// Declared ahead because WriteProperties and WriteValue call each other.
	json WriteValue(const FProperty& Property, const void* Value, const FPropertyJsonOptions& Options);

	json WriteProperties(const UStruct* Struct, const void* Container, const FPropertyJsonOptions& Options, bool bTopLevel)
	{
		json Object = json::object();
		for (const FProperty* Property : Struct->GetProperties())
		{
			if (ShouldWrite(*Property, Options, bTopLevel))
			{
				// nlohmann::json keeps object keys sorted, so the output comes out in key order,
				// not in the order the properties are listed.
				Object[ToStd(Property->GetName())] = WriteValue(*Property, Property->ContainerPtrToValuePtr(Container), Options);
			}
		}
		return Object;
	}

	json WriteText(const FText& Text)
	{
		const TOptional<FString> Namespace = FTextInspector::GetNamespace(Text);
		const TOptional<FString> Key = FTextInspector::GetKey(Text);
		// Only a text with a key has an identity worth keeping, so it becomes an object. Any other
		// text becomes a plain string and its namespace, if set, is dropped. ReadText accepts both
		// forms.
		if (Key.IsSet() && !Key.GetValue().IsEmpty())
		{
			const FString* Source = FTextInspector::GetSourceString(Text);
			// A braced list whose items are all pairs starting with a string becomes a JSON
			// object, not an array.
			return json{{"Namespace", Namespace.IsSet() ? ToStd(Namespace.GetValue()) : std::string()},
				{"Key", ToStd(Key.GetValue())},
				{"SourceString", Source ? ToStd(*Source) : ToStd(Text.ToString())}};
		}
		return json(ToStd(Text.ToString()));
	}

	json WriteValue(const FProperty& Property, const void* Value, const FPropertyJsonOptions& Options)
	{
		switch (Property.GetKind())
		{
		case EPropertyKind::Bool: return json(*static_cast<const bool*>(Value));
		case EPropertyKind::Int8: return json(int64(*static_cast<const int8*>(Value)));
		case EPropertyKind::Int16: return json(int64(*static_cast<const int16*>(Value)));
		case EPropertyKind::Int32: return json(int64(*static_cast<const int32*>(Value)));
		case EPropertyKind::Int64: return json(*static_cast<const int64*>(Value));
		case EPropertyKind::UInt8: return json(uint64(*static_cast<const uint8*>(Value)));
		case EPropertyKind::UInt16: return json(uint64(*static_cast<const uint16*>(Value)));
		case EPropertyKind::UInt32: return json(uint64(*static_cast<const uint32*>(Value)));
		// Unsigned kinds stay unsigned. Cast to int64, the largest UInt64, 18446744073709551615,
		// would come out as -1.
		case EPropertyKind::UInt64: return json(*static_cast<const uint64*>(Value));
		// Widening to double is exact, so 0.1f is printed as 0.10000000149011612, not as 0.1.
		case EPropertyKind::Float: return json(double(*static_cast<const float*>(Value)));
		case EPropertyKind::Double: return json(*static_cast<const double*>(Value));
		case EPropertyKind::String: return json(ToStd(*static_cast<const FString*>(Value)));
		case EPropertyKind::Name: return json(std::string(static_cast<const FName*>(Value)->GetPlainView()));
		case EPropertyKind::Text: return WriteText(*static_cast<const FText*>(Value));
		case EPropertyKind::Enum:
		{
			int64 Integer = 0;
			Property.GetIntegerValue(Value, Integer);
			// Enums are written as numbers. ReadValue takes both a number and an enumerator's
			// name.
			return json(Integer);
		}
		case EPropertyKind::Struct:
		{
			const UScriptStruct* Struct = Property.GetStruct();
			// The codec gets no Options, so SkipFlags have no say over what it writes.
			if (Struct->GetCustomCodecs().ToJson)
			{
				json Out;
				Struct->GetCustomCodecs().ToJson(Value, Out);
				return Out;
			}
			return WriteProperties(Struct, Value, Options, false);
		}
		case EPropertyKind::Object:
		case EPropertyKind::WeakObject:
		{
			const UObject* Object = Property.GetObjectValue(Value);
			if (Object == nullptr)
			{
				return json(nullptr);
			}
			// An instanced object is written out in full under this property. Any other reference
			// becomes just a path, which keeps shared objects from being copied and stops the
			// recursion at plain references that form a cycle.
			if (Property.HasAnyPropertyFlags(CPF_InstancedReference))
			{
				json Inline = WriteProperties(Object->GetClass(), Object, Options, false);
				// The object's own class may be derived from the property's class, so it is
				// recorded for ReadInstancedObject to create the same one. Being set last, it
				// replaces a property value stored under the same key.
				Inline[ClassKey] = ToStd(Object->GetClass()->GetPathName());
				return Inline;
			}
			return json(ToStd(Object->GetPathName()));
		}
		case EPropertyKind::SoftObject:
		case EPropertyKind::SoftClass:
		{
			const FSoftObjectPath Path = Property.GetSoftPathValue(Value);
			return Path.IsNull() ? json(nullptr) : json(ToStd(Path.ToString()));
		}
		case EPropertyKind::Class:
		{
			const UClass* Class = Property.GetClassValue(Value);
			return Class ? json(ToStd(Class->GetPathName())) : json(nullptr);
		}
		case EPropertyKind::Array:
		{
			json Array = json::array();
			const FProperty& Inner = *Property.GetInner();
			const int32 Num = Property.ArrayNum(Value);
			for (int32 Index = 0; Index < Num; ++Index)
			{
				Array.push_back(WriteValue(Inner, Property.ArrayElement(Value, Index), Options));
			}
			return Array;
		}
		case EPropertyKind::Map:
		{
			const FProperty& KeyProperty = *Property.GetInner();
			const FProperty& ValueProperty = *Property.GetValueProperty();
			// Whether the map can use the object form is known only after its last key has been
			// converted, so the pairs are collected first.
			std::vector<std::pair<json, json>> Pairs;
			bool bStringKeys = true;
			Property.MapForEach(Value, [&](const void* Key, const void* MapValue) {
				json KeyJson = WriteValue(KeyProperty, Key, Options);
				bStringKeys = bStringKeys && KeyJson.is_string();
				Pairs.emplace_back(std::move(KeyJson), WriteValue(ValueProperty, MapValue, Options));
			});
			// JSON object keys must be strings. An empty map also gets here, as no key has cleared
			// the flag, and is written as {}.
			if (bStringKeys)
			{
				json Object = json::object();
				for (auto& Pair : Pairs)
				{
					Object[Pair.first.get<std::string>()] = std::move(Pair.second);
				}
				if (Object.size() == Pairs.size())
				{
					return Object;
				}
			}
			// The array form keeps the type of keys that are not strings: an Int32 key 3 with the
			// value 1.5 becomes [{"Key": 3, "Value": 1.5}].
			json Array = json::array();
			for (auto& Pair : Pairs)
			{
				Array.push_back(json{{"Key", std::move(Pair.first)}, {"Value", std::move(Pair.second)}});
			}
			return Array;
		}
		}
		return json(nullptr);
	}

	// ---- Reading ------------------------------------------------------------------------------------

	struct FReadContext
	{
		// Held by reference, so the options must outlive the read.
		const FPropertyJsonOptions& Options;
		// Passed as the owner to every instanced subobject the read creates, nested ones included.
		// It is null when JsonToStruct starts the read.
		UObject* Owner;
		FString Error;
		// Instanced subobjects made while reading; discarded when the read fails.
		std::vector<UObject*> CreatedObjects;

		bool Fail(const std::string& Path, const FString& Message)
		{
			// Only the first failure is kept, so a later one cannot hide the cause. The path is
			// put in front, as in "Items[2].Size: expected a number, got null"; the root has an
			// empty path and shows the message alone.
			if (Error.IsEmpty())
			{
				Error = Path.empty() ? Message : FString::Printf(TEXT("%s: %s"), Path.c_str(), *Message);
			}
			// Returning false lets callers record the error and leave in one statement.
			return false;
		}
		bool Expected(const std::string& Path, const char* What, const json& Got)
		{
			return Fail(Path, FString::Printf(TEXT("expected %s, got %s"), What, JsonTypeName(Got)));
		}
	};

	// Declared ahead because structs, instanced objects and map keys lead back into ReadValue.
	bool ReadValue(FReadContext& Context, const FProperty& Property, const json& Json, void* Value, const std::string& Path);

	const FProperty* FindByJsonKey(const UStruct* Struct, const std::string& Key)
	{
		// FNAME_Find looks for an existing name without adding one, so unknown keys in a document
		// do not fill the name table. A name that was never registered cannot belong to a
		// property.
		const FName KeyName(std::string_view(Key), FNAME_Find);
		return KeyName.IsNone() ? nullptr : Struct->FindPropertyByName(KeyName);
	}

	// Reads the keys of Json into the properties of Container in place.
	bool ReadPropertiesInPlace(FReadContext& Context, const UStruct* Struct, const json& Json, void* Container, const std::string& Path)
	{
		if (!Json.is_object())
		{
			return Context.Expected(Path, "an object", Json);
		}
		// Keys are applied one at a time, so a failure leaves the earlier ones written. That is
		// acceptable because Container lies in a staged buffer or a newly created object, which is
		// then discarded. Properties without a key in Json keep the value they had.
		for (auto It = Json.begin(); It != Json.end(); ++It)
		{
			if (It.key() == ClassKey)
			{
				continue;
			}
			const std::string ChildPath = Path.empty() ? It.key() : Path + "." + It.key();
			const FProperty* Property = FindByJsonKey(Struct, It.key());
			if (Property == nullptr)
			{
				if (Context.Options.bRefuseUnknownProperties)
				{
					return Context.Fail(ChildPath, FString::Printf(TEXT("%s has no property of that name"), *Struct->GetName()));
				}
				UE_LOG(LogPropertyJson, Warning, TEXT("%s: %s has no property of that name; skipped"), ChildPath.c_str(), *Struct->GetCppName());
				continue;
			}
			// A skipped property is passed over silently, whatever its JSON holds. RequiredFlags
			// are not tested at this depth, which matches ShouldWrite.
			if (Property->HasAnyPropertyFlags(Context.Options.SkipFlags))
			{
				continue;
			}
			if (!ReadValue(Context, *Property, It.value(), Property->ContainerPtrToValuePtr(Container), ChildPath))
			{
				return false;
			}
		}
		return true;
	}

	bool ReadText(FReadContext& Context, const json& Json, FText& Out, const std::string& Path)
	{
		if (Json.is_string())
		{
			Out = FText::FromString(FString(Json.get<std::string>()));
			return true;
		}
		// On a const json, operator[] with an absent key is undefined behaviour, so contains has
		// to be asked first.
		if (Json.is_object() && Json.contains("SourceString") && Json["SourceString"].is_string())
		{
			// An absent member and one that is not a string both count as empty: {"SourceString":
			// "Hi", "Key": 5} is read as the plain text "Hi".
			const auto StringOr = [&Json](const char* Key) {
				return (Json.contains(Key) && Json[Key].is_string()) ? FString(Json[Key].get<std::string>()) : FString();
			};
			const FString Key = StringOr("Key");
			const FString Source = StringOr("SourceString");
			// Without a key there is no identity to restore, so the namespace is ignored.
			Out = Key.IsEmpty() ? FText::FromString(Source) : FText::AsLocalizable(StringOr("Namespace"), Key, Source);
			return true;
		}
		return Context.Expected(Path, "a string or a {\"Namespace\", \"Key\", \"SourceString\"} object", Json);
	}

	// Keeps two failures apart for the caller: text that does not parse is reported through
	// OutError, while a well-formed path whose object cannot be loaded just gives null.
	UObject* ResolveObjectPath(const FString& PathString, FString& OutError)
	{
		FSoftObjectPath Path;
		if (!FSoftObjectPath::TryParse(PathString, Path, &OutError))
		{
			return nullptr;
		}
		if (!Path.IsNull() && Path.GetAssetName().IsEmpty() && !Path.IsScriptPath())
		{
			// The short form "/Game/Folder/Name" names the asset "Name" of its package, like
			// "/Game/Folder/Name.Name"; the package itself is never what a hard reference means.
			const FString& Package = Path.GetLongPackageName();
			// For "/Game/Folder/Name" the last slash is at 12, so Mid(13) gives "Name" and the
			// path becomes "/Game/Folder/Name.Name".
			const int32 Slash = Package.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
			Path = FSoftObjectPath(Package + FString(TEXT(".")) + Package.Mid(Slash + 1));
		}
		return Path.TryLoad();
	}

	UClass* ResolveClassPath(const FString& PathString)
	{
		// Text without a leading slash is taken as a bare class name and looked up; anything else
		// is parsed as a path and may load the class. Callers get null for a bad path and for a
		// missing class alike, and report both as an unknown class.
		if (!PathString.StartsWith(TEXT("/")))
		{
			return FindClass(PathString);
		}
		FSoftObjectPath Path;
		if (!FSoftObjectPath::TryParse(PathString, Path, nullptr))
		{
			return nullptr;
		}
		return FSoftClassPath(Path).TryLoadClass();
	}

	// Makes a new object each time instead of updating the one the property refers to. Properties
	// that the JSON leaves out therefore keep what the new object was created with, not the values
	// of the old object.
	bool ReadInstancedObject(FReadContext& Context, const FProperty& Property, const json& Json, void* Value, const std::string& Path)
	{
		UClass* BaseClass = Property.GetPropertyClass();
		// Without a class key the property's own class is used.
		UClass* Class = BaseClass;
		if (Json.contains(ClassKey))
		{
			if (!Json[ClassKey].is_string())
			{
				return Context.Expected(Path + "." + ClassKey, "a class path string", Json[ClassKey]);
			}
			const FString ClassPath(Json[ClassKey].get<std::string>());
			Class = ResolveClassPath(ClassPath);
			if (Class == nullptr)
			{
				return Context.Fail(Path, FString::Printf(TEXT("unknown class \"%s\""), *ClassPath));
			}
			// The document chooses the class, so it has to be checked against the type the
			// property can hold before an object is made.
			if (!Class->IsChildOf(BaseClass))
			{
				return Context.Fail(Path, FString::Printf(TEXT("class %s is not a %s"), *Class->GetName(), *BaseClass->GetName()));
			}
		}
		// This also catches a property whose own class is abstract when the JSON names none, which
		// is why the message asks for a concrete class.
		if (Class->GetFactory() == nullptr || Class->HasAnyClassFlags(CLASS_Abstract))
		{
			return Context.Fail(Path, FString::Printf(TEXT("class %s is abstract; name a concrete class with \"%s\""), *Class->GetName(), ClassKey));
		}
		UObject* Created = NewObject<UObject>(Context.Owner, Class);
		if (Created == nullptr)
		{
			return Context.Fail(Path, FString::Printf(TEXT("could not create a %s"), *Class->GetName()));
		}
		// Recorded before its properties are read, so that a failure further down still discards
		// this object.
		Context.CreatedObjects.push_back(Created);
		if (!ReadPropertiesInPlace(Context, Class, Json, Created, Path))
		{
			return false;
		}
		// The reference is set only after the object's properties were read without error.
		Property.SetObjectValue(Value, Created);
		return true;
	}

	bool ReadInteger(FReadContext& Context, const FProperty& Property, const json& Json, void* Value, const std::string& Path)
	{
		bool bOk = false;
		// is_number_integer is also true for unsigned numbers, so the unsigned test must come
		// first. Otherwise 18446744073709551615 would be read as int64 and arrive as -1.
		if (Json.is_number_unsigned())
		{
			bOk = Property.SetUnsignedValue(Value, Json.get<uint64>());
		}
		else if (Json.is_number_integer())
		{
			bOk = Property.SetIntegerValue(Value, Json.get<int64>());
		}
		else if (Json.is_number_float())
		{
			// A number written with a fraction or an exponent, such as 3.0, is stored as a double.
			// The setter decides whether this property can take it.
			bOk = Property.SetFloatingValue(Value, Json.get<double>());
		}
		else
		{
			return Context.Expected(Path, "a whole number", Json);
		}
		// No range is checked here; each setter reports through its result whether the number fits
		// the property's kind.
		if (!bOk)
		{
			return Context.Fail(Path, FString::Printf(TEXT("%s does not fit in a %s"), Json.dump().c_str(), LexToString(Property.GetKind())));
		}
		return true;
	}

	bool ReadMapKey(FReadContext& Context, const FProperty& KeyProperty, const std::string& KeyText, void* Key, const std::string& Path)
	{
		// Object keys are always text in JSON, so for a numeric key "12" is first parsed into the
		// number 12. Enum keys stay text, so that ReadValue looks them up by name.
		if (KeyProperty.IsNumeric() && KeyProperty.GetKind() != EPropertyKind::Enum)
		{
			// The last argument turns exceptions off: text that is not JSON gives a discarded
			// value, for which is_number is false. The key is then read as a string, and the
			// integer or float reader reports the mismatch.
			const json Number = json::parse(KeyText, nullptr, false);
			if (Number.is_number())
			{
				return ReadValue(Context, KeyProperty, Number, Key, Path);
			}
		}
		return ReadValue(Context, KeyProperty, json(KeyText), Key, Path);
	}

	// Writes straight into Value and may leave it half changed on failure, so callers pass a
	// buffer or a new object and never the caller's live data.
	bool ReadValue(FReadContext& Context, const FProperty& Property, const json& Json, void* Value, const std::string& Path)
	{
		switch (Property.GetKind())
		{
		case EPropertyKind::Bool:
			if (Json.is_boolean())
			{
				*static_cast<bool*>(Value) = Json.get<bool>();
				return true;
			}
			// The integers 0 and 1 are accepted as booleans. 2, 1.0 and "true" are refused.
			if (Json.is_number_integer() && (Json.get<int64>() == 0 || Json.get<int64>() == 1))
			{
				*static_cast<bool*>(Value) = Json.get<int64>() == 1;
				return true;
			}
			return Context.Expected(Path, "a boolean", Json);
		case EPropertyKind::Int8:
		case EPropertyKind::Int16:
		case EPropertyKind::Int32:
		case EPropertyKind::Int64:
		case EPropertyKind::UInt8:
		case EPropertyKind::UInt16:
		case EPropertyKind::UInt32:
		case EPropertyKind::UInt64:
			return ReadInteger(Context, Property, Json, Value, Path);
		case EPropertyKind::Float:
		case EPropertyKind::Double:
			if (!Json.is_number())
			{
				return Context.Expected(Path, "a number", Json);
			}
			if (!Property.SetFloatingValue(Value, Json.get<double>()))
			{
				return Context.Fail(Path, FString::Printf(TEXT("%s is out of range for a Float"), Json.dump().c_str()));
			}
			return true;
		case EPropertyKind::String:
			if (!Json.is_string())
			{
				return Context.Expected(Path, "a string", Json);
			}
			*static_cast<FString*>(Value) = FString(Json.get<std::string>());
			return true;
		case EPropertyKind::Name:
			if (!Json.is_string())
			{
				return Context.Expected(Path, "a string", Json);
			}
			*static_cast<FName*>(Value) = FName(std::string_view(Json.get_ref<const std::string&>()));
			return true;
		case EPropertyKind::Text:
			return ReadText(Context, Json, *static_cast<FText*>(Value), Path);
		case EPropertyKind::Enum:
			if (Json.is_string())
			{
				const UEnum* Enum = Property.GetEnum();
				int64 EnumValue = 0;
				// The enum is tested first because a property may have none; a name then cannot be
				// resolved and the read fails.
				if (Enum == nullptr || !Enum->GetValueByNameString(FString(Json.get<std::string>()), EnumValue))
				{
					return Context.Fail(Path, FString::Printf(TEXT("\"%s\" is not a value of this enum"), Json.get<std::string>().c_str()));
				}
				Property.SetIntegerValue(Value, EnumValue);
				return true;
			}
			return ReadInteger(Context, Property, Json, Value, Path);
		case EPropertyKind::Struct:
		{
			const UScriptStruct* Struct = Property.GetStruct();
			if (Struct->GetCustomCodecs().FromJson)
			{
				// The codec knows nothing of the context, so its message is caught here and passed
				// to Fail, which adds the path.
				FString Error;
				if (!Struct->GetCustomCodecs().FromJson(Json, Value, &Error))
				{
					return Context.Fail(Path, Error);
				}
				return true;
			}
			return ReadPropertiesInPlace(Context, Struct, Json, Value, Path);
		}
		case EPropertyKind::Object:
		case EPropertyKind::WeakObject:
		{
			if (Json.is_null())
			{
				Property.SetObjectValue(Value, nullptr);
				return true;
			}
			// An instanced reference may also be given as a path or null, so only a JSON object
			// takes the inline route.
			if (Json.is_object() && Property.GetKind() == EPropertyKind::Object && Property.HasAnyPropertyFlags(CPF_InstancedReference))
			{
				return ReadInstancedObject(Context, Property, Json, Value, Path);
			}
			if (!Json.is_string())
			{
				return Context.Expected(Path, Property.HasAnyPropertyFlags(CPF_InstancedReference) ? "an object, an object path or null" : "an object path or null", Json);
			}
			const FString ObjectPath(Json.get<std::string>());
			FString PathError;
			UObject* Object = ResolveObjectPath(ObjectPath, PathError);
			// A malformed path is an error for every reference. A well-formed one that finds
			// nothing is an error only for a required reference.
			if (!PathError.IsEmpty())
			{
				return Context.Fail(Path, PathError);
			}
			if (Object == nullptr && Property.HasAnyPropertyFlags(CPF_RequiredReference))
			{
				return Context.Fail(Path, FString::Printf(TEXT("%s could not be found or loaded"), *ObjectPath));
			}
			if (Object == nullptr)
			{
				// A reference to something this program cannot load (a texture, say) is not fatal to the rest.
				UE_LOG(LogPropertyJson, Warning, TEXT("%s: %s could not be found or loaded; the reference is left empty"), Path.c_str(), *ObjectPath);
				Property.SetObjectValue(Value, nullptr);
				return true;
			}
			// The setter refuses an object that the property's class does not admit, which can
			// only be known once the object has been loaded.
			if (!Property.SetObjectValue(Value, Object))
			{
				return Context.Fail(Path, FString::Printf(TEXT("%s is a %s, not a %s"), *ObjectPath, *Object->GetClass()->GetName(),
					*Property.GetPropertyClass()->GetName()));
			}
			return true;
		}
		case EPropertyKind::SoftObject:
		case EPropertyKind::SoftClass:
		{
			if (Json.is_null())
			{
				Property.SetSoftPathValue(Value, FSoftObjectPath());
				return true;
			}
			if (!Json.is_string())
			{
				return Context.Expected(Path, "an object path or null", Json);
			}
			// A soft path is parsed but not loaded here, so a target that does not exist goes
			// unnoticed at this point.
			FSoftObjectPath SoftPath;
			FString PathError;
			if (!FSoftObjectPath::TryParse(FString(Json.get<std::string>()), SoftPath, &PathError))
			{
				return Context.Fail(Path, PathError);
			}
			Property.SetSoftPathValue(Value, SoftPath);
			return true;
		}
		case EPropertyKind::Class:
		{
			if (Json.is_null())
			{
				Property.SetClassValue(Value, nullptr);
				return true;
			}
			if (!Json.is_string())
			{
				return Context.Expected(Path, "a class path or null", Json);
			}
			const FString ClassPath(Json.get<std::string>());
			UClass* Class = ResolveClassPath(ClassPath);
			// Unlike an object reference, a class that cannot be resolved fails the read even when
			// the property is not marked as required.
			if (Class == nullptr)
			{
				return Context.Fail(Path, FString::Printf(TEXT("unknown class \"%s\""), *ClassPath));
			}
			if (!Property.SetClassValue(Value, Class))
			{
				return Context.Fail(Path, FString::Printf(TEXT("class %s is not a %s"), *Class->GetName(), *Property.GetPropertyClass()->GetName()));
			}
			return true;
		}
		case EPropertyKind::Array:
		{
			if (!Json.is_array())
			{
				return Context.Expected(Path, "an array", Json);
			}
			const FProperty& Inner = *Property.GetInner();
			// Emptying the array first makes every element start from its default. If an old
			// element was {A: 1, B: 2} and the JSON holds [{"A": 5}], B must not keep the 2.
			Property.ArrayResize(Value, 0);
			Property.ArrayResize(Value, int32(Json.size()));
			for (size_t Index = 0; Index < Json.size(); ++Index)
			{
				if (!ReadValue(Context, Inner, Json[Index], Property.ArrayElement(Value, int32(Index)), Path + "[" + std::to_string(Index) + "]"))
				{
					return false;
				}
			}
			return true;
		}
		case EPropertyKind::Map:
		{
			const FProperty& KeyProperty = *Property.GetInner();
			const FProperty& ValueProperty = *Property.GetValueProperty();
			// The JSON replaces the map and is not merged into it.
			Property.MapEmpty(Value);
			// Shared by both map forms, which differ only in how they read the key; ReadKey
			// supplies that part.
			const auto ReadPair = [&](const auto& ReadKey, const json& PairValue, const std::string& PairPath) {
				// The key is read into its own buffer because the map can look it up only when it
				// is complete.
				FPropertyValueBuffer Key(KeyProperty);
				if (!ReadKey(Key.Get()))
				{
					return false;
				}
				// Different key texts can give the same key: in an Int32 map, "1" and " 1" both
				// parse as 1. Failing here keeps the second from overwriting the first.
				if (Property.MapFind(Value, Key.Get()) != nullptr)
				{
					return Context.Fail(PairPath, TEXT("the key appears twice"));
				}
				// The entry is added before its value is read. If the value fails, the half-filled
				// entry goes away with the map it was staged in.
				return ReadValue(Context, ValueProperty, PairValue, Property.MapFindOrAdd(Value, Key.Get()), PairPath);
			};
			if (Json.is_object())
			{
				for (auto It = Json.begin(); It != Json.end(); ++It)
				{
					const std::string PairPath = Path + "[\"" + It.key() + "\"]";
					if (!ReadPair([&](void* Key) { return ReadMapKey(Context, KeyProperty, It.key(), Key, PairPath); }, It.value(), PairPath))
					{
						return false;
					}
				}
				return true;
			}
			// The form WriteValue uses for keys that are not strings. It is accepted for maps of
			// every key type.
			if (Json.is_array())
			{
				for (size_t Index = 0; Index < Json.size(); ++Index)
				{
					const json& Pair = Json[Index];
					const std::string PairPath = Path + "[" + std::to_string(Index) + "]";
					// Both members must be present; further ones are ignored. This check also
					// guards the lookups below, as Pair is const.
					if (!Pair.is_object() || !Pair.contains("Key") || !Pair.contains("Value"))
					{
						return Context.Fail(PairPath, TEXT("expected a {\"Key\": ..., \"Value\": ...} object"));
					}
					if (!ReadPair([&](void* Key) { return ReadValue(Context, KeyProperty, Pair["Key"], Key, PairPath + ".Key"); }, Pair["Value"],
							PairPath + ".Value"))
					{
						return false;
					}
				}
				return true;
			}
			return Context.Expected(Path, "an object or an array of key/value pairs", Json);
		}
		}
		return Context.Fail(Path, TEXT("unsupported property kind"));
	}

	// Reads every top-level property into a staged copy; commits them only when all succeeded.
	bool ReadTopLevel(const UStruct* Struct, const json& Json, void* Container, UObject* Owner, FString* OutError, const FPropertyJsonOptions& Options)
	{
		// Filled in the order of the members: options, owner, an empty error and no created
		// objects.
		FReadContext Context{Options, Owner, FString(), {}};
		// Every return after this point goes through Finish, so that a failed read discards the
		// subobjects it made and reports its error. On success OutError is left as it was.
		const auto Finish = [&](bool bOk) {
			if (!bOk)
			{
				for (UObject* Created : Context.CreatedObjects)
				{
					Created->MarkAsGarbage();
				}
				if (OutError)
				{
					*OutError = Context.Error;
				}
			}
			return bOk;
		};
		if (!Json.is_object())
		{
			Context.Expected(std::string(), "an object", Json);
			return Finish(false);
		}
		// Each buffer has its own allocation, so it stays at one address while the vector grows.
		std::vector<std::pair<const FProperty*, std::unique_ptr<FPropertyValueBuffer>>> Staged;
		for (auto It = Json.begin(); It != Json.end(); ++It)
		{
			if (It.key() == ClassKey)
			{
				continue;
			}
			const FProperty* Property = FindByJsonKey(Struct, It.key());
			if (Property == nullptr)
			{
				if (Options.bRefuseUnknownProperties)
				{
					Context.Fail(It.key(), FString::Printf(TEXT("%s has no property of that name"), *Struct->GetName()));
					return Finish(false);
				}
				UE_LOG(LogPropertyJson, Warning, TEXT("%s: %s has no property of that name; skipped"), It.key().c_str(), *Struct->GetCppName());
				continue;
			}
			// Filtered properties are passed over silently. RequiredFlags are tested at this level
			// only, as in ShouldWrite.
			if (Property->HasAnyPropertyFlags(Options.SkipFlags) || !Property->HasAllPropertyFlags(Options.RequiredFlags))
			{
				continue;
			}
			auto Buffer = std::make_unique<FPropertyValueBuffer>(*Property);
			// Staging starts from the current value, so a struct given in part keeps its other
			// members: with Size {X: 1, Y: 2}, the JSON {"Size": {"X": 5}} gives {X: 5, Y: 2}.
			Property->CopyValue(Buffer->Get(), Property->ContainerPtrToValuePtr(Container));
			if (!ReadValue(Context, *Property, It.value(), Buffer->Get(), It.key()))
			{
				return Finish(false);
			}
			Staged.emplace_back(Property, std::move(Buffer));
		}
		// The first write to Container. By now every key has been read, so a bad last key cannot
		// leave the earlier ones applied.
		for (auto& [Property, Buffer] : Staged)
		{
			Property->CopyValue(Property->ContainerPtrToValuePtr(Container), Buffer->Get());
		}
		return Finish(true);
	}
}

json FPropertyJson::ObjectToJson(const UObject* Object, const FPropertyJsonOptions& Options)
{
	if (Object == nullptr)
	{
		return json(nullptr);
	}
	// The top-level object's class is not written, unlike that of an inline one; a reader has to
	// bring an object of its own.
	return WriteProperties(Object->GetClass(), Object, Options, true);
}

json FPropertyJson::StructToJson(const UScriptStruct* Struct, const void* StructValue, const FPropertyJsonOptions& Options)
{
	if (Struct->GetCustomCodecs().ToJson)
	{
		json Out;
		Struct->GetCustomCodecs().ToJson(StructValue, Out);
		return Out;
	}
	return WriteProperties(Struct, StructValue, Options, true);
}

// The flags of Property itself are not tested, since the caller has asked for exactly this value.
// Options still filter the members beneath it.
json FPropertyJson::PropertyValueToJson(const FProperty& Property, const void* Value, const FPropertyJsonOptions& Options)
{
	return WriteValue(Property, Value, Options);
}

FString FPropertyJson::ObjectToJsonString(const UObject* Object, const FPropertyJsonOptions& Options, bool bPretty)
{
	// An indent of 2 spreads the output over lines, while -1 puts it all on one.
	return FString(ObjectToJson(Object, Options).dump(bPretty ? 2 : -1));
}

bool FPropertyJson::JsonToObject(const json& Json, UObject* Object, FString* OutError, const FPropertyJsonOptions& Options)
{
	if (Object == nullptr)
	{
		if (OutError)
		{
			*OutError = TEXT("no object to read into");
		}
		return false;
	}
	// The object is passed twice: as the container to fill and as the owner of the instanced
	// subobjects created on the way.
	return ReadTopLevel(Object->GetClass(), Json, Object, Object, OutError, Options);
}

bool FPropertyJson::JsonStringToObject(const FString& JsonText, UObject* Object, FString* OutError, const FPropertyJsonOptions& Options)
{
	json Json;
	if (!ParseJson(JsonText, Json, OutError))
	{
		return false;
	}
	return JsonToObject(Json, Object, OutError, Options);
}

bool FPropertyJson::JsonToStruct(const json& Json, const UScriptStruct* Struct, void* StructValue, FString* OutError, const FPropertyJsonOptions& Options)
{
	// A codec works on the caller's struct directly and not on a staged copy, so what a failed
	// read leaves behind depends on the codec.
	if (Struct->GetCustomCodecs().FromJson)
	{
		return Struct->GetCustomCodecs().FromJson(Json, StructValue, OutError);
	}
	return ReadTopLevel(Struct, Json, StructValue, nullptr, OutError, Options);
}

bool FPropertyJson::JsonToPropertyValue(const FProperty& Property, const json& Json, void* Value, UObject* Owner, FString* OutError,
	const FPropertyJsonOptions& Options)
{
	FReadContext Context{Options, Owner, FString(), {}};
	FPropertyValueBuffer Buffer(Property);
	// The same staging as in ReadTopLevel, for a single value: start from the current one, read
	// into the buffer and copy back on success.
	Property.CopyValue(Buffer.Get(), Value);
	// The path starts with the property's name, so an error in an element reads like "Items[2]:
	// expected a number, got null".
	if (!ReadValue(Context, Property, Json, Buffer.Get(), Property.GetName().ToStdString()))
	{
		for (UObject* Created : Context.CreatedObjects)
		{
			Created->MarkAsGarbage();
		}
		if (OutError)
		{
			*OutError = Context.Error;
		}
		return false;
	}
	Property.CopyValue(Value, Buffer.Get());
	return true;
}

bool FPropertyJson::ParseJson(const FString& JsonText, json& OutJson, FString* OutError)
{
	// The byte positions in the error messages count in this converted string, not in JsonText.
	const std::string Text = JsonText.ToStdString();
	// Copying, comparing and writing a document recurse once per level, so a hostile file nested a
	// hundred thousand levels deep would overflow the stack long after it was read. Such files are
	// refused here, before the parser sees them.
	int32 Depth = 0;
	bool bInString = false;
	bool bEscaped = false;
	for (size_t Index = 0; Index < Text.size(); ++Index)
	{
		const char Char = Text[Index];
		if (bInString)
		{
			if (bEscaped)
			{
				bEscaped = false;
			}
			else if (Char == '\\')
			{
				bEscaped = true;
			}
			else if (Char == '"')
			{
				bInString = false;
			}
			continue;
		}
		if (Char == '"')
		{
			bInString = true;
		}
		else if (Char == '[' || Char == '{')
		{
			// Exactly MaxDepth levels are allowed. If it were 2, "[[1]]" would pass and "[[[1]]]"
			// would be refused at byte 2. OutJson is not touched on this path.
			if (++Depth > MaxDepth)
			{
				if (OutError)
				{
					*OutError = FString::Printf(TEXT("the JSON is nested deeper than %d levels (at byte %zu)"), MaxDepth, Index);
				}
				return false;
			}
		}
		else if (Char == ']' || Char == '}')
		{
			// Stray closing brackets can take Depth below zero and hide later nesting from the
			// count. The parser stops at the first such bracket, so it does not reach that
			// nesting.
			--Depth;
		}
	}

	// parse_error derives from json::exception, so its handler has to come first for the byte
	// position to be reported.
	try
	{
		OutJson = json::parse(Text);
		return true;
	}
	catch (const json::parse_error& Error)
	{
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("malformed JSON at byte %zu: %s"), Error.byte, Error.what());
		}
	}
	catch (const json::exception& Error)
	{
		// A number beyond a double's range, for one.
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("malformed JSON: %s"), Error.what());
		}
	}
	// Both handlers end up here. The caller gets a null document instead of whatever OutJson held
	// before the call.
	OutJson = json();
	return false;
}

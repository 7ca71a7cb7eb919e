/*
 * Converts typed parameter values to and from text, and keeps a component's parameter list in step
 * with its tree. Changing the tree runs SyncParameters, which starts from the tree's defaults and
 * lays the overridden values over them, matching by id before name. The setters change values that
 * exist and never add one. An interval timer and a strict GUID reader stand apart from this flow.
 */
#include "StateTree/StateTreeTypes.h"

#include "Object/Reflection/CoreStructs.h"
#include "Object/Reflection/PropertyText.h"
#include "StateTree/StateTree.h"

#include <cstdlib>

DEFINE_LOG_CATEGORY(LogStateTree);

FString LexToString(EStateTreeRunStatus Status)
{
	switch (Status)
	{
	case EStateTreeRunStatus::Running: return TEXT("Running");
	case EStateTreeRunStatus::Stopped: return TEXT("Stopped");
	case EStateTreeRunStatus::Succeeded: return TEXT("Succeeded");
	case EStateTreeRunStatus::Failed: return TEXT("Failed");
	case EStateTreeRunStatus::Unset: return TEXT("Unset");
	}
	return TEXT("Unknown");
}

// Memory is untyped, so it is cast to UObject only when Struct is a UClass; a view of a struct
// value gives null.
UObject* FStateTreeDataView::GetObject() const
{
	return Memory && dynamic_cast<const UClass*>(Struct) ? static_cast<UObject*>(Memory) : nullptr;
}

bool FStateTreeParameterValue::SetFromText(const FString& Text, FString* OutError)
{
	const std::string Value(*Text);
	char* End = nullptr;
	auto Error = [&](const TCHAR* Expected) {
		if (OutError)
		{
			*OutError = FString::Printf(TEXT("'%s' is not %s"), *Text, Expected);
		}
		return false;
	};
	switch (Type)
	{
	case EStateTreeParameterType::Bool:
		if (Text.Equals(TEXT("true"), ESearchCase::IgnoreCase) || Text == TEXT("1"))
		{
			bValue = true;
			return true;
		}
		if (Text.Equals(TEXT("false"), ESearchCase::IgnoreCase) || Text == TEXT("0"))
		{
			bValue = false;
			return true;
		}
		return Error(TEXT("a bool"));
	case EStateTreeParameterType::Int:
		IntValue = std::strtoll(Value.c_str(), &End, 10);
		// strtoll stops at the first character it can't use, so End must sit on the terminator:
		// "12abc" is refused. Empty text also leaves End there, hence the separate check.
		return (End && *End == '\0' && !Value.empty()) ? true : Error(TEXT("an integer"));
	case EStateTreeParameterType::Float:
	case EStateTreeParameterType::Double:
		NumberValue = std::strtod(Value.c_str(), &End);
		return (End && *End == '\0' && !Value.empty()) ? true : Error(TEXT("a number"));
	case EStateTreeParameterType::Name: NameValue = FName(*Text); return true;
	case EStateTreeParameterType::String: StringValue = Text; return true;
	case EStateTreeParameterType::Vector:
		return FPropertyText::ImportStructText(TBaseStructure<FVector>::Get(), Text, &VectorValue, OutError);
	case EStateTreeParameterType::Object:
		return Error(TEXT("settable as text (object parameters are set in code)"));
	}
	return false;
}

FString FStateTreeParameterValue::ToText() const
{
	switch (Type)
	{
	case EStateTreeParameterType::Bool: return bValue ? TEXT("true") : TEXT("false");
	case EStateTreeParameterType::Int: return FString::Printf(TEXT("%lld"), static_cast<long long>(IntValue));
	case EStateTreeParameterType::Float:
	case EStateTreeParameterType::Double: return FString::Printf(TEXT("%g"), NumberValue);
	case EStateTreeParameterType::Name: return NameValue.ToString();
	case EStateTreeParameterType::String: return StringValue;
	case EStateTreeParameterType::Vector: return FPropertyText::ExportStructText(TBaseStructure<FVector>::Get(), &VectorValue);
	case EStateTreeParameterType::Object: return ObjectValue.IsValid() ? ObjectValue->GetPathName() : FString(TEXT("None"));
	}
	return FString();
}

// Comparing the text forms makes only the field that Type selects count; leftovers in the other
// fields don't matter, and neither does ID.
bool FStateTreeParameterValue::operator==(const FStateTreeParameterValue& Other) const
{
	return Name == Other.Name && Type == Other.Type && ToText() == Other.ToText();
}

// With duplicate names the first one wins. The pointer leads into Values, so it must not be kept
// across a change of the array.
const FStateTreeParameterValue* FStateTreeParameters::Find(FName Name) const
{
	for (const FStateTreeParameterValue& Value : Values)
	{
		if (Value.Name == Name)
		{
			return &Value;
		}
	}
	return nullptr;
}

FStateTreeParameterValue* FStateTreeParameters::Find(FName Name)
{
	return const_cast<FStateTreeParameterValue*>(static_cast<const FStateTreeParameters*>(this)->Find(Name));
}

const FStateTreeParameterValue* FStateTreeParameters::FindByID(const FGuid& ID) const
{
	for (const FStateTreeParameterValue& Value : Values)
	{
		if (Value.ID == ID)
		{
			return &Value;
		}
	}
	return nullptr;
}

// Generates a setter that writes Field only when the stored type matches exactly: SetInt on a
// Float parameter returns false and leaves it unchanged, with no conversion.
#define KESTRUNE_STATETREE_PARAMETER_SETTER(Function, TValue, TypeName, Field)        \
	bool FStateTreeParameters::Function(FName Name, TValue Value)                    \
	{                                                                                \
		FStateTreeParameterValue* Found = Find(Name);                                \
		if (Found == nullptr || Found->Type != EStateTreeParameterType::TypeName)    \
		{                                                                            \
			return false;                                                            \
		}                                                                            \
		Found->Field = Value;                                                        \
		return true;                                                                 \
	}

KESTRUNE_STATETREE_PARAMETER_SETTER(SetBool, bool, Bool, bValue)
KESTRUNE_STATETREE_PARAMETER_SETTER(SetInt, int64, Int, IntValue)
KESTRUNE_STATETREE_PARAMETER_SETTER(SetName, FName, Name, NameValue)
KESTRUNE_STATETREE_PARAMETER_SETTER(SetString, const FString&, String, StringValue)
KESTRUNE_STATETREE_PARAMETER_SETTER(SetVector, const FVector&, Vector, VectorValue)
#undef KESTRUNE_STATETREE_PARAMETER_SETTER

bool FStateTreeParameters::SetFloat(FName Name, double Value)
{
	FStateTreeParameterValue* Found = Find(Name);
	// Float and Double parameters share NumberValue, so one setter serves both.
	if (Found == nullptr || (Found->Type != EStateTreeParameterType::Float && Found->Type != EStateTreeParameterType::Double))
	{
		return false;
	}
	Found->NumberValue = Value;
	return true;
}

bool FStateTreeParameters::SetObject(FName Name, UObject* Value)
{
	FStateTreeParameterValue* Found = Find(Name);
	if (Found == nullptr || Found->Type != EStateTreeParameterType::Object)
	{
		return false;
	}
	Found->ObjectValue = Value;
	return true;
}

double FStateTreeParameters::GetFloat(FName Name) const
{
	const FStateTreeParameterValue* Found = Find(Name);
	return Found ? Found->NumberValue : 0.0;
}

int64 FStateTreeParameters::GetInt(FName Name) const
{
	const FStateTreeParameterValue* Found = Find(Name);
	return Found ? Found->IntValue : 0;
}

void FStateTreeReference::SetStateTree(UStateTree* InTree)
{
	StateTree = InTree;
	SyncParameters();
}

void FStateTreeReference::SyncParameters()
{
	if (StateTree == nullptr)
	{
		Parameters = FStateTreeParameters();
		PropertyOverrides.Reset();
		return;
	}
	FStateTreeParameters Synced = StateTree->GetDefaultParameters();
	for (FStateTreeParameterValue& Value : Synced.GetMutableValues())
	{
		if (!IsPropertyOverridden(Value.ID))
		{
			continue;
		}
		// The id comes first so that a renamed parameter keeps its value; the name is tried only
		// when the old list has no such id.
		const FStateTreeParameterValue* Current = Parameters.FindByID(Value.ID);
		if (Current == nullptr)
		{
			Current = Parameters.Find(Value.Name);
		}
		if (Current && Current->Type == Value.Type)
		{
			// Copying Current brings its old name and id along, so the tree's are saved and put
			// back: an override of 5 under Speed, renamed MaxSpeed in the tree, ends as MaxSpeed =
			// 5.
			const FName Name = Value.Name;
			const FGuid ID = Value.ID;
			Value = *Current;
			Value.Name = Name;
			Value.ID = ID;
		}
	}
	// Overrides of parameters the tree no longer has are dropped.
	PropertyOverrides.RemoveAll([&Synced](const FGuid& ID) { return Synced.FindByID(ID) == nullptr; });
	// Replaced last, since the loop reads the old Parameters and the removal above searches
	// Synced, which is given up here.
	Parameters = std::move(Synced);
}

// Changes only the mark: after clearing it, the old value stays in Parameters until the next
// SyncParameters. AddUnique keeps a repeated call from adding a second entry.
void FStateTreeReference::SetPropertyOverridden(const FGuid& ID, bool bOverridden)
{
	if (bOverridden)
	{
		PropertyOverrides.AddUnique(ID);
	}
	else
	{
		PropertyOverrides.Remove(ID);
	}
}

bool FIntervalCountdown::Tick(float DeltaTime)
{
	TimeLeft -= DeltaTime;
	if (TimeLeft > 0.f)
	{
		return false;
	}
	TimeLeft = Interval > 0.f ? Interval : 0.f;
	return true;
}

bool StateTreeGuid::Parse(const FString& Text, FGuid& OutGuid)
{
	uint32 Parts[4] = {0, 0, 0, 0};
	int32 Digits = 0;
	for (const TCHAR Char : Text)
	{
		if (Char == '-' || Char == '{' || Char == '}')
		{
			continue;
		}
		int32 Value;
		if (Char >= '0' && Char <= '9') { Value = Char - '0'; }
		else if (Char >= 'a' && Char <= 'f') { Value = Char - 'a' + 10; }
		else if (Char >= 'A' && Char <= 'F') { Value = Char - 'A' + 10; }
		else { return false; }
		// Checked before the write, as a 33rd digit would index Parts[4], past the end.
		if (Digits >= 32)
		{
			return false;
		}
		// Eight digits fill each part, highest first, so digit 8 (counted from 0) starts Parts[1].
		// The digits "1F" give 1, then 1 * 16 + 15 = 31.
		Parts[Digits / 8] = (Parts[Digits / 8] << 4) | uint32(Value);
		++Digits;
	}
	if (Digits != 32)
	{
		return false;
	}
	// Written only on success, so a failed parse leaves the caller's GUID as it was.
	OutGuid = FGuid(Parts[0], Parts[1], Parts[2], Parts[3]);
	return true;
}

/*
 * Stores one slot per blackboard key and tells observers when a slot changes. InitializeBlackboard
 * must succeed first, because it sizes Values from the asset, and key IDs index both the asset's
 * keys and Values. Getters go through FindValue, which falls back silently, while setters go
 * through FindValueForWrite, which logs refusals. A setter that really changes its slot calls
 * NotifyObservers before it returns, so an observer may set values or register and unregister
 * observers in the middle of a notification. NotifyDepth tracks that nesting, and removed
 * observers stay in the array, marked with InvalidKey, until it is back to zero.
 */
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"

#include "Engine/AI/AITypes.h"

namespace
{
	// Exact comparison without tolerance, so even the smallest move counts as a change. A NaN
	// component never equals itself, so storing such a vector again notifies again.
	bool SameValue(const FVector& A, const FVector& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }
}

bool UBlackboardComponent::InitializeBlackboard(UBlackboardData& NewAsset)
{
	// Checked before any member is written, so a refused asset leaves the previous asset and
	// values in place.
	if (!NewAsset.IsValid())
	{
		UE_LOG(LogBehaviorTree, Error, TEXT("InitializeBlackboard: %s was refused at load (%s)"), *NewAsset.GetPathName(), *NewAsset.GetLoadError());
		return false;
	}
	BlackboardAsset = &NewAsset;
	Values.Reset();
	Values.SetNum(NewAsset.GetNumKeys());
	// SetNum alone would leave the vectors without the invalid-location marker, so each slot goes
	// through ResetValue. No observer is notified of these resets.
	for (int32 Index = 0; Index < Values.Num(); ++Index)
	{
		ResetValue(static_cast<FBlackboard::FKey>(Index));
	}
	return true;
}

FBlackboard::FKey UBlackboardComponent::GetKeyID(FName KeyName) const
{
	// An unknown name gives the same InvalidKey (255) as a missing asset. Callers pass it on
	// unchecked, because the lookups by ID reject it: an accepted asset has at most 255 keys, so
	// its IDs end at 254.
	return BlackboardAsset ? BlackboardAsset->GetKeyID(KeyName) : FBlackboard::InvalidKey;
}

FName UBlackboardComponent::GetKeyName(FBlackboard::FKey KeyID) const
{
	return BlackboardAsset ? BlackboardAsset->GetKeyName(KeyID) : NAME_None;
}

const UBlackboardKeyType* UBlackboardComponent::GetKeyType(FBlackboard::FKey KeyID) const
{
	const FBlackboardEntry* Entry = BlackboardAsset ? BlackboardAsset->GetKey(KeyID) : nullptr;
	return Entry ? Entry->KeyType : nullptr;
}

const UBlackboardComponent::FValue* UBlackboardComponent::FindValue(FBlackboard::FKey KeyID, EBlackboardValueKind Kind) const
{
	const UBlackboardKeyType* Type = GetKeyType(KeyID);
	// The kind is compared because a slot has a separate field for most kinds, and reading the
	// wrong one would give an empty value or another kind's number. The range is checked too:
	// Values was sized at initialization while the type comes from the asset as it is now, so a
	// key added since then has a type but no slot.
	return Type && Type->GetValueKind() == Kind && KeyID < Values.Num() ? &Values[KeyID] : nullptr;
}

// Same tests as FindValue, but split in two so that the warning can tell a missing key from one of
// the wrong kind. Setter is only the name printed in that warning. A misspelled key name arrives
// here as InvalidKey and is logged as "no key 255".
UBlackboardComponent::FValue* UBlackboardComponent::FindValueForWrite(FBlackboard::FKey KeyID, EBlackboardValueKind Kind, const TCHAR* Setter)
{
	const UBlackboardKeyType* Type = GetKeyType(KeyID);
	if (Type == nullptr || KeyID >= Values.Num())
	{
		UE_LOG(LogBehaviorTree, Warning, TEXT("%s: no key %d on blackboard %s"), Setter, int32(KeyID),
			BlackboardAsset ? *BlackboardAsset->GetPathName() : TEXT("(none)"));
		return nullptr;
	}
	if (Type->GetValueKind() != Kind)
	{
		UE_LOG(LogBehaviorTree, Warning, TEXT("%s: key '%s' holds %s, not %s"), Setter, *GetKeyName(KeyID).ToString(), *Type->DescribeSelf(),
			*LexToString(Kind));
		return nullptr;
	}
	return &Values[KeyID];
}

void UBlackboardComponent::ResetValue(FBlackboard::FKey KeyID)
{
	Values[KeyID] = FValue();
	// Set for every kind, not only vector keys, because ClearValue compares this field whatever
	// the key holds. It also lets an unset vector be told apart from a real location at the
	// origin.
	Values[KeyID].Vector = FAISystem::InvalidLocation;
}

UObject* UBlackboardComponent::GetValueAsObject(FName KeyName) const { return GetValueAsObject(GetKeyID(KeyName)); }
FVector UBlackboardComponent::GetValueAsVector(FName KeyName) const { return GetValueAsVector(GetKeyID(KeyName)); }

UObject* UBlackboardComponent::GetValueAsObject(FBlackboard::FKey KeyID) const
{
	const FValue* Value = FindValue(KeyID, EBlackboardValueKind::Object);
	// The slot holds a weak pointer, so an object destroyed since it was set reads as null here,
	// with no notification at that moment.
	return Value ? Value->Object.Get() : nullptr;
}

FVector UBlackboardComponent::GetValueAsVector(FBlackboard::FKey KeyID) const
{
	const FValue* Value = FindValue(KeyID, EBlackboardValueKind::Vector);
	return Value ? Value->Vector : FAISystem::InvalidLocation;
}

bool UBlackboardComponent::IsVectorValueSet(FBlackboard::FKey KeyID) const
{
	// A missing key or one of another kind also gives false, because GetValueAsVector answers
	// InvalidLocation for both.
	return FAISystem::IsValidLocation(GetValueAsVector(KeyID));
}

UClass* UBlackboardComponent::GetValueAsClass(FName KeyName) const
{
	const FValue* Value = FindValue(GetKeyID(KeyName), EBlackboardValueKind::Class);
	return Value ? Value->Class : nullptr;
}

bool UBlackboardComponent::GetValueAsBool(FName KeyName) const
{
	const FValue* Value = FindValue(GetKeyID(KeyName), EBlackboardValueKind::Bool);
	// Bool, int and float keys share the Number field. A missing key gives false, which callers
	// cannot tell from a stored false.
	return Value && Value->Number != 0.0;
}

int32 UBlackboardComponent::GetValueAsInt(FName KeyName) const
{
	const FValue* Value = FindValue(GetKeyID(KeyName), EBlackboardValueKind::Int);
	return Value ? static_cast<int32>(Value->Number) : 0;
}

float UBlackboardComponent::GetValueAsFloat(FName KeyName) const
{
	const FValue* Value = FindValue(GetKeyID(KeyName), EBlackboardValueKind::Float);
	return Value ? static_cast<float>(Value->Number) : 0.f;
}

FName UBlackboardComponent::GetValueAsName(FName KeyName) const
{
	const FValue* Value = FindValue(GetKeyID(KeyName), EBlackboardValueKind::Name);
	return Value ? Value->Name : NAME_None;
}

FString UBlackboardComponent::GetValueAsString(FName KeyName) const
{
	const FValue* Value = FindValue(GetKeyID(KeyName), EBlackboardValueKind::String);
	return Value ? Value->String : FString();
}

bool UBlackboardComponent::SetValueAsObject(FName KeyName, UObject* Value) { return SetValueAsObject(GetKeyID(KeyName), Value); }
bool UBlackboardComponent::SetValueAsVector(FName KeyName, const FVector& Value) { return SetValueAsVector(GetKeyID(KeyName), Value); }

bool UBlackboardComponent::SetValueAsObject(FBlackboard::FKey KeyID, UObject* Value)
{
	FValue* Slot = FindValueForWrite(KeyID, EBlackboardValueKind::Object, TEXT("SetValueAsObject"));
	if (Slot == nullptr)
	{
		return false;
	}
	// Neither pointer needs a null check: FindValueForWrite has already proved that the key has a
	// type, and an object key's type falls back to UObject when its BaseClass is unset.
	const UClass* Base = GetKeyType(KeyID)->GetBaseClass();
	// Null skips the class test, so any object key can be emptied through the setter.
	if (Value != nullptr && !Value->IsA(Base))
	{
		UE_LOG(LogBehaviorTree, Warning, TEXT("SetValueAsObject: %s is not a %s, refused for key '%s'"), *Value->GetName(), *Base->GetName(),
			*GetKeyName(KeyID).ToString());
		return false;
	}
	// The weak pointer is resolved before comparing. If the old object has been destroyed, it
	// already reads as null, so setting null then is no change and notifies nobody.
	if (Slot->Object.Get() != Value)
	{
		// Stored before notifying, so observers that read the key see the new value. Slot is not
		// used after the call, since observers may run arbitrary code on this component.
		Slot->Object = Value;
		NotifyObservers(KeyID);
	}
	return true;
}

bool UBlackboardComponent::SetValueAsClass(FName KeyName, UClass* Value)
{
	const FBlackboard::FKey KeyID = GetKeyID(KeyName);
	FValue* Slot = FindValueForWrite(KeyID, EBlackboardValueKind::Class, TEXT("SetValueAsClass"));
	if (Slot == nullptr)
	{
		return false;
	}
	const UClass* Base = GetKeyType(KeyID)->GetBaseClass();
	// The value is itself a class, so it is tested by inheritance (IsChildOf), not as an instance
	// with IsA as in SetValueAsObject.
	if (Value != nullptr && !Value->IsChildOf(Base))
	{
		UE_LOG(LogBehaviorTree, Warning, TEXT("SetValueAsClass: %s is not a %s, refused for key '%s'"), *Value->GetName(), *Base->GetName(),
			*KeyName.ToString());
		return false;
	}
	if (Slot->Class != Value)
	{
		Slot->Class = Value;
		NotifyObservers(KeyID);
	}
	return true;
}

bool UBlackboardComponent::SetValueAsVector(FBlackboard::FKey KeyID, const FVector& Value)
{
	FValue* Slot = FindValueForWrite(KeyID, EBlackboardValueKind::Vector, TEXT("SetValueAsVector"));
	if (Slot == nullptr)
	{
		return false;
	}
	// Setting an equal vector still returns true: the result says the value was accepted, not that
	// it changed.
	if (!SameValue(Slot->Vector, Value))
	{
		Slot->Vector = Value;
		NotifyObservers(KeyID);
	}
	return true;
}

// Generates the setters for the three kinds kept in Number. A double holds every int32 and float
// exactly, so comparing and casting back lose nothing: true is stored as 1.0, and the int
// 16777217, which a float would round to 16777216, survives. Kind is pasted as the enumerator and
// Function is also turned into the text used in warnings.
#define KESTRUNE_BLACKBOARD_NUMBER_SETTER(Function, TValue, Kind)                                           \
	bool UBlackboardComponent::Function(FName KeyName, TValue Value)                                       \
	{                                                                                                      \
		const FBlackboard::FKey KeyID = GetKeyID(KeyName);                                                 \
		FValue* Slot = FindValueForWrite(KeyID, EBlackboardValueKind::Kind, TEXT(#Function));              \
		if (Slot == nullptr)                                                                               \
		{                                                                                                  \
			return false;                                                                                  \
		}                                                                                                  \
		const double NewNumber = static_cast<double>(Value);                                               \
		if (Slot->Number != NewNumber)                                                                     \
		{                                                                                                  \
			Slot->Number = NewNumber;                                                                      \
			NotifyObservers(KeyID);                                                                        \
		}                                                                                                  \
		return true;                                                                                       \
	}

KESTRUNE_BLACKBOARD_NUMBER_SETTER(SetValueAsBool, bool, Bool)
KESTRUNE_BLACKBOARD_NUMBER_SETTER(SetValueAsInt, int32, Int)
KESTRUNE_BLACKBOARD_NUMBER_SETTER(SetValueAsFloat, float, Float)
#undef KESTRUNE_BLACKBOARD_NUMBER_SETTER

bool UBlackboardComponent::SetValueAsName(FName KeyName, FName Value)
{
	const FBlackboard::FKey KeyID = GetKeyID(KeyName);
	FValue* Slot = FindValueForWrite(KeyID, EBlackboardValueKind::Name, TEXT("SetValueAsName"));
	if (Slot == nullptr)
	{
		return false;
	}
	if (Slot->Name != Value)
	{
		Slot->Name = Value;
		NotifyObservers(KeyID);
	}
	return true;
}

bool UBlackboardComponent::SetValueAsString(FName KeyName, const FString& Value)
{
	const FBlackboard::FKey KeyID = GetKeyID(KeyName);
	FValue* Slot = FindValueForWrite(KeyID, EBlackboardValueKind::String, TEXT("SetValueAsString"));
	if (Slot == nullptr)
	{
		return false;
	}
	if (Slot->String != Value)
	{
		Slot->String = Value;
		NotifyObservers(KeyID);
	}
	return true;
}

void UBlackboardComponent::ClearValue(FName KeyName)
{
	ClearValue(GetKeyID(KeyName));
}

void UBlackboardComponent::ClearValue(FBlackboard::FKey KeyID)
{
	// An unknown name ends here as InvalidKey and is ignored without a warning, unlike in the
	// setters.
	if (!IsValidKey(KeyID))
	{
		return;
	}
	// Old refers to the live slot, not a copy, so the emptiness test has to come before
	// ResetValue. All fields are compared, which avoids a switch on the kind: the fields the key
	// does not use still hold their reset values.
	const FValue& Old = Values[KeyID];
	const bool bWasEmpty = !Old.Object.IsValid() && Old.Class == nullptr && SameValue(Old.Vector, FAISystem::InvalidLocation)
		&& Old.Number == 0.0 && Old.Name.IsNone() && Old.String.IsEmpty();
	ResetValue(KeyID);
	if (!bWasEmpty)
	{
		NotifyObservers(KeyID);
	}
}

// Formats by the key's kind, for example "Speed: 0.5" for a float key named Speed. %g shortens
// large numbers, so 1000000 prints as 1e+06.
FString UBlackboardComponent::DescribeKeyValue(FBlackboard::FKey KeyID) const
{
	const UBlackboardKeyType* Type = GetKeyType(KeyID);
	if (Type == nullptr)
	{
		return TEXT("invalid");
	}
	const FValue& Value = Values[KeyID];
	FString Text;
	switch (Type->GetValueKind())
	{
	case EBlackboardValueKind::Object: Text = Value.Object.IsValid() ? Value.Object->GetName() : FString(TEXT("None")); break;
	case EBlackboardValueKind::Class: Text = Value.Class ? Value.Class->GetName() : FString(TEXT("None")); break;
	case EBlackboardValueKind::Vector:
		Text = FAISystem::IsValidLocation(Value.Vector) ? FString::Printf(TEXT("(%g, %g, %g)"), Value.Vector.X, Value.Vector.Y, Value.Vector.Z)
														: FString(TEXT("(invalid)"));
		break;
	case EBlackboardValueKind::Bool: Text = Value.Number != 0.0 ? TEXT("true") : TEXT("false"); break;
	case EBlackboardValueKind::Int: Text = FString::Printf(TEXT("%d"), static_cast<int32>(Value.Number)); break;
	case EBlackboardValueKind::Float: Text = FString::Printf(TEXT("%g"), Value.Number); break;
	case EBlackboardValueKind::Name: Text = Value.Name.ToString(); break;
	case EBlackboardValueKind::String: Text = Value.String; break;
	}
	return FString::Printf(TEXT("%s: %s"), *GetKeyName(KeyID).ToString(), *Text);
}

FDelegateHandle UBlackboardComponent::RegisterObserver(FBlackboard::FKey KeyID, const UObject* NotifyOwner,
	FOnBlackboardChangeNotification ObserverDelegate)
{
	// Values is empty until InitializeBlackboard succeeds, so registering earlier returns an unset
	// handle and adds nothing.
	if (!IsValidKey(KeyID))
	{
		return FDelegateHandle();
	}
	FObserver& Observer = Observers.AddDefaulted_GetRef();
	Observer.KeyID = KeyID;
	Observer.NotifyOwner = NotifyOwner;
	Observer.Delegate = std::move(ObserverDelegate);
	Observer.Handle = FDelegateHandle(FDelegateHandle::GenerateNewHandle);
	return Observer.Handle;
}

void UBlackboardComponent::UnregisterObserver(FBlackboard::FKey KeyID, FDelegateHandle ObserverHandle)
{
	for (FObserver& Observer : Observers)
	{
		if (Observer.KeyID == KeyID && Observer.Handle == ObserverHandle)
		{
			// Marked, then dropped outside of notifications.
			Observer.KeyID = FBlackboard::InvalidKey;
		}
	}
	// During a notification the array must keep its order and indices, so the marked entries wait
	// for the outermost NotifyObservers to drop them.
	if (NotifyDepth == 0)
	{
		Observers.RemoveAll([](const FObserver& Observer) { return Observer.KeyID == FBlackboard::InvalidKey; });
	}
}

void UBlackboardComponent::UnregisterObserversFrom(const UObject* NotifyOwner)
{
	for (FObserver& Observer : Observers)
	{
		// Matches by owner alone, across all keys. The pointer is only compared, never
		// dereferenced.
		if (Observer.NotifyOwner == NotifyOwner)
		{
			Observer.KeyID = FBlackboard::InvalidKey;
		}
	}
	if (NotifyDepth == 0)
	{
		Observers.RemoveAll([](const FObserver& Observer) { return Observer.KeyID == FBlackboard::InvalidKey; });
	}
}

int32 UBlackboardComponent::GetNumObservers(FBlackboard::FKey KeyID) const
{
	int32 Count = 0;
	for (const FObserver& Observer : Observers)
	{
		Count += Observer.KeyID == KeyID ? 1 : 0;
	}
	return Count;
}

void UBlackboardComponent::NotifyObservers(FBlackboard::FKey KeyID)
{
	// Counts nested calls: an observer that sets another key re-enters this function. Only the
	// outermost call compacts the array. If an inner one did, entries would shift under the outer
	// loop: with A, B, C, dropping A while Index is 0 would move B to 0, and the loop would go on
	// to C.
	++NotifyDepth;
	// Observers added while notifying hear the next change, not this one.
	const int32 Count = Observers.Num();
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Also skips observers unregistered earlier in this same pass, since their KeyID is now
		// InvalidKey.
		if (Observers[Index].KeyID != KeyID)
		{
			continue;
		}
		// Copied because the callback may register an observer, which can reallocate the array and
		// move the delegate while it runs. An unbound delegate counts as a request for removal.
		const FOnBlackboardChangeNotification Delegate = Observers[Index].Delegate;
		const EBlackboardNotificationResult Result = Delegate.IsBound() ? Delegate.Execute(*this, KeyID) : EBlackboardNotificationResult::RemoveObserver;
		if (Result == EBlackboardNotificationResult::RemoveObserver && Index < Observers.Num())
		{
			Observers[Index].KeyID = FBlackboard::InvalidKey;
		}
	}
	if (--NotifyDepth == 0)
	{
		Observers.RemoveAll([](const FObserver& Observer) { return Observer.KeyID == FBlackboard::InvalidKey; });
	}
}

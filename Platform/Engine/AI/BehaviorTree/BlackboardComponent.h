// UBlackboardComponent: the values of one AI's blackboard (one per controller), typed by the keys of
// its UBlackboardData, with observers per key.
//
// A value is set only through a setter of its key's kind (an object of the key's base class for object
// keys); anything else is refused with a warning and changes nothing. Each change of a value notifies
// the key's observers at once, in registration order; an observer answers whether it keeps observing.
// Observers are removed by handle, or all those of one owner at once.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Engine/AI/BehaviorTree/BlackboardData.h"
#include "Engine/Components/ActorComponent.h"

class UBrainComponent;
class UBlackboardComponent;

enum class EBlackboardNotificationResult : uint8
{
	RemoveObserver,
	ContinueObserving,
};

DECLARE_DELEGATE_RetVal_TwoParams(EBlackboardNotificationResult, FOnBlackboardChangeNotification, const UBlackboardComponent&, FBlackboard::FKey);

class UBlackboardComponent : public UActorComponent
{
	KCLASS(UBlackboardComponent, UActorComponent, KCLASS_PACKAGE("AIModule"))

public:
	UBlackboardComponent() = default;

	// Sets up one value per key of Asset (cleared). False for a missing or refused asset.
	bool InitializeBlackboard(UBlackboardData& NewAsset);
	[[nodiscard]] bool HasValidAsset() const { return BlackboardAsset != nullptr; }
	[[nodiscard]] UBlackboardData* GetBlackboardAsset() const { return BlackboardAsset; }
	[[nodiscard]] bool IsCompatibleWith(const UBlackboardData* TestAsset) const { return TestAsset != nullptr && TestAsset == BlackboardAsset; }

	void CacheBrainComponent(UBrainComponent& BrainComponent) { BrainComp = &BrainComponent; }
	[[nodiscard]] UBrainComponent* GetBrainComponent() const { return BrainComp; }

	[[nodiscard]] FBlackboard::FKey GetKeyID(FName KeyName) const;
	[[nodiscard]] FName GetKeyName(FBlackboard::FKey KeyID) const;
	[[nodiscard]] const UBlackboardKeyType* GetKeyType(FBlackboard::FKey KeyID) const;
	[[nodiscard]] bool IsValidKey(FBlackboard::FKey KeyID) const { return KeyID < Values.Num(); }

	UObject* GetValueAsObject(FName KeyName) const;
	UClass* GetValueAsClass(FName KeyName) const;
	FVector GetValueAsVector(FName KeyName) const;
	bool GetValueAsBool(FName KeyName) const;
	int32 GetValueAsInt(FName KeyName) const;
	float GetValueAsFloat(FName KeyName) const;
	FName GetValueAsName(FName KeyName) const;
	FString GetValueAsString(FName KeyName) const;
	UObject* GetValueAsObject(FBlackboard::FKey KeyID) const;
	FVector GetValueAsVector(FBlackboard::FKey KeyID) const;
	// Whether a vector key holds a valid location (set and not the invalid location).
	bool IsVectorValueSet(FBlackboard::FKey KeyID) const;

	// False (and a warning) when the key is missing or of another kind, or the object not of its class.
	bool SetValueAsObject(FName KeyName, UObject* Value);
	bool SetValueAsClass(FName KeyName, UClass* Value);
	bool SetValueAsVector(FName KeyName, const FVector& Value);
	bool SetValueAsBool(FName KeyName, bool Value);
	bool SetValueAsInt(FName KeyName, int32 Value);
	bool SetValueAsFloat(FName KeyName, float Value);
	bool SetValueAsName(FName KeyName, FName Value);
	bool SetValueAsString(FName KeyName, const FString& Value);
	bool SetValueAsObject(FBlackboard::FKey KeyID, UObject* Value);
	bool SetValueAsVector(FBlackboard::FKey KeyID, const FVector& Value);
	// Back to the kind's empty value (null, invalid location, false, 0, None, "").
	void ClearValue(FName KeyName);
	void ClearValue(FBlackboard::FKey KeyID);

	// "Key: value" text of one key, for descriptions.
	[[nodiscard]] FString DescribeKeyValue(FBlackboard::FKey KeyID) const;

	FDelegateHandle RegisterObserver(FBlackboard::FKey KeyID, const UObject* NotifyOwner, FOnBlackboardChangeNotification ObserverDelegate);
	void UnregisterObserver(FBlackboard::FKey KeyID, FDelegateHandle ObserverHandle);
	void UnregisterObserversFrom(const UObject* NotifyOwner);
	[[nodiscard]] int32 GetNumObservers(FBlackboard::FKey KeyID) const;

private:
	struct FValue
	{
		TWeakObjectPtr<UObject> Object;
		UClass* Class = nullptr;
		FVector Vector;
		double Number = 0.0;
		FName Name;
		FString String;
	};
	struct FObserver
	{
		FBlackboard::FKey KeyID = FBlackboard::InvalidKey;
		const UObject* NotifyOwner = nullptr;
		FOnBlackboardChangeNotification Delegate;
		FDelegateHandle Handle;
	};

	// The key's value when it is of Kind; null (with a warning for setters) otherwise.
	const FValue* FindValue(FBlackboard::FKey KeyID, EBlackboardValueKind Kind) const;
	FValue* FindValueForWrite(FBlackboard::FKey KeyID, EBlackboardValueKind Kind, const TCHAR* Setter);
	void ResetValue(FBlackboard::FKey KeyID);
	void NotifyObservers(FBlackboard::FKey KeyID);

	UBlackboardData* BlackboardAsset = nullptr;
	UBrainComponent* BrainComp = nullptr;
	TArray<FValue> Values;
	TArray<FObserver> Observers;
	int32 NotifyDepth = 0;
};

// Small class hierarchy, interfaces and structs used by the object-layer tests.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/String/Text.h"
#include "Object/UObject/Interface.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/ObjectPtr.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <atomic>
#include <vector>

// The values have gaps, so an enumerator's position and its number differ: Blue is third in the
// list but has the value 200. Code that mixes up the two shows at once.
enum class ETestColor : uint8
{
	Red = 0,
	Green = 4,
	Blue = 200,
};
// Registers the enumerators for lookup by name. ETestSigned has no such line, and the JSON tests
// rely on the difference: "Green" is accepted for a color, while "High" is refused for a signed
// value.
KENUM(ETestColor, ETestColor::Red, ETestColor::Green, ETestColor::Blue)

enum class ETestSigned : int16
{
	// Both values lie outside the range of int8, and this one is negative, so a store that is too
	// narrow or unsigned would change them.
	Low = -300,
	High = 300,
};

// Shape hierarchy: UTestShape <- UTestCircle <- UTestRing, UTestShape <- UTestSquare; UTestAbstractShape is abstract.
class UTestShape : public UObject
{
	KCLASS(UTestShape, UObject)
};

class UTestCircle : public UTestShape
{
	KCLASS(UTestCircle, UTestShape, KPROPERTY(Radius, CPF_Edit))
	double Radius = 1.0;
};

class UTestRing : public UTestCircle
{
	KCLASS(UTestRing, UTestCircle)
};

class UTestSquare : public UTestShape
{
	KCLASS(UTestSquare, UTestShape)
};

class UTestAbstractShape : public UTestShape
{
	// The abstract flag is what makes the JSON reader refuse this class as the "$Class" of an
	// instanced object.
	KCLASS(UTestAbstractShape, UTestShape, KCLASS_FLAGS(CLASS_Abstract), KCLASS_CONFIG(Game), KCLASS_META("ScriptMixin", "AActor"))
};

// Names no class flags of its own, so it can show whether a child of an abstract class counts as
// concrete.
class UTestConcreteFromAbstract : public UTestAbstractShape
{
	KCLASS(UTestConcreteFromAbstract, UTestAbstractShape)
};

// An interface and two implementers, one of which puts the interface first among its bases.
class UTestGreeter : public UInterface
{
	// The interface comes as a pair: this class is the reflected half, and ITestGreeter holds the
	// virtual functions that implementers inherit.
	KINTERFACE(UTestGreeter, ITestGreeter)
};
class ITestGreeter
{
	KINTERFACE_BODY(ITestGreeter, UTestGreeter)
public:
	// The default body makes overriding optional. UTestInterfaceFirst does not override it and
	// answers "hello"; UTestGreetingCircle answers "round hello".
	virtual FString Greet() const { return TEXT("hello"); }
};

class UTestGreetingCircle : public UTestCircle, public ITestGreeter
{
	KCLASS(UTestGreetingCircle, UTestCircle)
	FString Greet() const override { return TEXT("round hello"); }
};

// With the interface as first base, the UObject part usually does not begin at the object's own
// address. Conversions between the two must go through real casts that adjust the pointer;
// reinterpreting the address would give a wrong object.
class UTestInterfaceFirst : public ITestGreeter, public UObject
{
	KCLASS(UTestInterfaceFirst, UObject, KPROPERTY(Value))
	int32 Value = 7;
};

// Records its lifecycle calls into a shared log.
class UTestLifecycle : public UObject
{
	KCLASS(UTestLifecycle, UObject)
	static std::vector<FString>& Events()
	{
		// One log serves all instances and lasts for the whole program. Nothing here empties it,
		// so a test that compares the full list has to clear it first.
		static std::vector<FString> Log;
		return Log;
	}
	void PostInitProperties() override { Events().push_back(GetName() + TEXT(":PostInit")); }
	void BeginDestroy() override
	{
		// Recorded before the base call, so this entry precedes anything logged during the base
		// class's own teardown. An object named A adds "A:BeginDestroy".
		Events().push_back(GetName() + TEXT(":BeginDestroy"));
		Super::BeginDestroy();
	}
	void FinishDestroy() override
	{
		Events().push_back(GetName() + TEXT(":FinishDestroy"));
		Super::FinishDestroy();
	}
	void Handle(int32 Value) { Received.Add(Value); }
	TArray<int32> Received;
};

// Builds a subobject in its constructor, through the initializer-taking constructor form.
class UTestOwner : public UObject
{
	KCLASS(UTestOwner, UObject, KPROPERTY(Part))
	UTestOwner(const FObjectInitializer& ObjectInitializer)
		: Super(ObjectInitializer)
	{
		// Runs for each constructed owner, so an owner gets a circle of its own under the fixed
		// name "Part".
		Part = CreateDefaultSubobject<UTestCircle>(TEXT("Part"));
	}
	TObjectPtr<UTestCircle> Part;
};

// Counts how often its constructor ran for a class default object.
class UTestCountedDefault : public UObject
{
	KCLASS(UTestCountedDefault, UObject)
	static std::atomic<int32>& DefaultConstructions()
	{
		// Shared by the whole program and atomic, so constructions on different threads are all
		// counted. The count only grows; a test should compare it with an earlier reading unless
		// it resets it.
		static std::atomic<int32> Count{0};
		return Count;
	}
	UTestCountedDefault()
	{
		// Ordinary instances are not counted. The check works only if the object's flags are
		// already set when its constructor body runs.
		if (HasAnyFlags(RF_ClassDefaultObject))
		{
			DefaultConstructions().fetch_add(1);
		}
	}
	int32 Setting = 3;
};

struct FTestInner
{
	KSTRUCT(FTestInner, KPROPERTY(Count), KPROPERTY(Label), KPROPERTY(Cached, CPF_Transient))
	int32 Count = 0;
	FString Label;
	int32 Cached = 0;
	// Cached is left out of equality: {5, "five", 77} equals {5, "five", 0}. A copy that lost its
	// transient member therefore still compares equal.
	bool operator==(const FTestInner& Other) const { return Count == Other.Count && Label == Other.Label; }
};

// No operator==: compared member by member.
struct FTestDerivedInner : public FTestInner
{
	// The operator inherited from FTestInner sees only the base members. Two values that differ
	// just in Extra, say 0.5 and 0, are equal under ==, so Extra needs a comparison of its own.
	KSTRUCT_DERIVED(FTestDerivedInner, FTestInner, KPROPERTY(Extra))
	float Extra = 0.0f;
};

// One member of every supported kind.
class UTestAllKinds : public UObject
{
	// Flags matter to the tests: a save-game filter is expected to give exactly bFlag, I32 and
	// Str. Marking another member with CPF_SaveGame changes that count of three.
	KCLASS(UTestAllKinds, UObject,
		KPROPERTY(bFlag, CPF_SaveGame),
		KPROPERTY(I8),
		KPROPERTY(I16),
		KPROPERTY(I32, CPF_SaveGame | CPF_Config),
		KPROPERTY(I64),
		KPROPERTY(U8),
		KPROPERTY(U16),
		KPROPERTY(U32),
		KPROPERTY(U64),
		KPROPERTY(F32),
		KPROPERTY(F64),
		KPROPERTY(Str, CPF_SaveGame),
		KPROPERTY(Name),
		KPROPERTY(Text),
		KPROPERTY(LocalizedText),
		KPROPERTY(Color),
		KPROPERTY(Signed),
		KPROPERTY(Location),
		KPROPERTY(Rotation),
		KPROPERTY(Inner),
		KPROPERTY(DerivedInner),
		KPROPERTY(Target),
		KPROPERTY(RawTarget),
		KPROPERTY(WeakTarget),
		KPROPERTY(SoftTarget),
		KPROPERTY(SoftClass),
		KPROPERTY(ShapeClass),
		KPROPERTY(AnyClass),
		KPROPERTY(Path),
		KPROPERTY(Numbers),
		KPROPERTY(Inners),
		KPROPERTY(Flags),
		KPROPERTY(Scores),
		KPROPERTY(ById),
		KPROPERTY(Owned, CPF_InstancedReference),
		KPROPERTY(Scratch, CPF_Transient))
	bool bFlag = false;
	int8 I8 = 0;
	int16 I16 = 0;
	int32 I32 = 0;
	int64 I64 = 0;
	uint8 U8 = 0;
	uint16 U16 = 0;
	uint32 U32 = 0;
	uint64 U64 = 0;
	float F32 = 0.0f;
	double F64 = 0.0;
	FString Str;
	FName Name;
	FText Text;
	FText LocalizedText;
	ETestColor Color = ETestColor::Red;
	// Starts at -300, so a default object already holds a negative, non-zero enum value.
	ETestSigned Signed = ETestSigned::Low;
	FVector Location = FVector::ZeroVector;
	FRotator Rotation;
	FTestInner Inner;
	FTestDerivedInner DerivedInner;
	TObjectPtr<UTestShape> Target;
	// Declared as a circle, narrower than Target, so a square that Target would accept is refused
	// here.
	UTestCircle* RawTarget = nullptr;
	TWeakObjectPtr<UTestShape> WeakTarget;
	TSoftObjectPtr<UTestShape> SoftTarget;
	TSoftClassPtr<UTestShape> SoftClass;
	TSubclassOf<UTestShape> ShapeClass;
	UClass* AnyClass = nullptr;
	FSoftObjectPath Path;
	TArray<int32> Numbers;
	TArray<FTestInner> Inners;
	TArray<bool> Flags;
	TMap<FString, float> Scores;
	TMap<int32, FName> ById;
	// Marked as an instanced reference: JSON holds the object's class and contents in place, where
	// Target is written as a path.
	TObjectPtr<UTestShape> Owned;
	int32 Scratch = 0;
};

// Replicated members with rep-notify functions of both forms.
class UTestReplicated : public UObject
{
	// The two conditions complement each other: Level goes to the owner only and Score to everyone
	// but the owner. Health has no condition.
	KCLASS(UTestReplicated, UObject,
		KPROPERTY_REPNOTIFY(Health, OnRep_Health),
		KPROPERTY_REPNOTIFY(Level, OnRep_Level, CPF_SaveGame).Condition(COND_OwnerOnly),
		KPROPERTY(Score, CPF_Net).Condition(COND_SkipOwner).RepNotifyAlways())
	int32 Health = 100;
	int32 Level = 1;
	int32 Score = 0;
	int32 HealthNotifies = 0;
	// Starts at -1, which differs from Level's initial 1. If Level goes from 1 to 5 and the notify
	// receives the old value, this becomes 1.
	int32 PreviousLevel = -1;
	void OnRep_Health() { ++HealthNotifies; }
	void OnRep_Level(const int32& OldLevel) { PreviousLevel = OldLevel; }
};

// Holds a reference to its own class: descriptors must not recurse while the class is built.
class UTestSelfReferencing : public UObject
{
	// The class meets itself both directly, in Next, and as the element type of an array, in
	// Children.
	KCLASS(UTestSelfReferencing, UObject, KPROPERTY(Next), KPROPERTY(Children))
	TObjectPtr<UTestSelfReferencing> Next;
	TArray<TObjectPtr<UTestSelfReferencing>> Children;
};

// Smart-object definitions read from JSON: slots, behaviour definitions, data records of every kind, and
// the files that are refused (unknown class, type or field, values that are not finite).
#include "SmartObjectTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

namespace
{
	// Feeds JSON documents to the definition reader and checks either the objects that come out or
	// the refusal. This well-formed document serves both the reading test and the test that a
	// failed read changes nothing; the refused ones are small documents with one fault each. Text
	// goes through ReadDefinition, which returns null on refusal, while documents altered in code
	// go straight to ReadJson, which returns false. In both cases the error text must name the
	// offending part.
	const char* const TwoSlots = R"({
		"DefaultBehaviorDefinitions": [ { "$Class": "TestWaveBehavior" } ],
		"Slots": [
			{ "Name": "Seat", "Offset": {"X": 100, "Y": 0, "Z": 0}, "Rotation": {"Pitch": 0, "Yaw": 90, "Roll": 0},
			  "BehaviorDefinitions": [ { "$Class": "TestSitBehavior", "SeatName": "Left" } ],
			  "Data": [
				{ "$Type": "SmartObjectSlotEntranceAnnotation", "Offset": {"X": 50, "Y": 0, "Z": 0}, "SelectionPriority": 5,
				  "bIsExit": false, "Tags": [] },
				{ "$Type": "SmartObjectSlotUserCollision", "bUseUserCapsuleSize": false,
				  "Capsule": {"Radius": 20, "Height": 100, "StepHeight": 10} },
				{ "$Type": "TestSlotCounter", "Uses": 2 } ] },
			{ "Name": "Stand" }
		] })";
}

TEST(SmartObjectDefinitionTest, ReadsSlotsBehaviourDefinitionsAndRecords)
{
	FString Error;
	USmartObjectDefinition* Definition = ReadDefinition(TwoSlots, &Error);
	ASSERT_NE(Definition, nullptr) << *Error;
	ASSERT_EQ(Definition->GetSlots().Num(), 2);
	const FSmartObjectSlotDefinition& Seat = Definition->GetSlots()[0];
	EXPECT_EQ(Seat.Name, FName(TEXT("Seat")));
	ASSERT_EQ(Seat.BehaviorDefinitions.Num(), 1);
	// The cast succeeds only if "$Class" produced the named class, and SeatName then shows that
	// the object's own fields were read too.
	const UTestSitBehavior* Sit = Cast<UTestSitBehavior>(Seat.BehaviorDefinitions[0].Get());
	ASSERT_NE(Sit, nullptr);
	EXPECT_EQ(Sit->SeatName, FString(TEXT("Left")));
	ASSERT_EQ(Seat.Data.Num(), 3);
	const FSmartObjectSlotEntranceAnnotation* Entrance = Seat.Data[0].GetPtr<FSmartObjectSlotEntranceAnnotation>();
	ASSERT_NE(Entrance, nullptr);
	EXPECT_EQ(Entrance->SelectionPriority, 5);
	// The document leaves bIsEntry out, so true here is the default, while bIsExit is false
	// because the document says so.
	EXPECT_TRUE(Entrance->bIsEntry);
	EXPECT_FALSE(Entrance->bIsExit);
	const FSmartObjectSlotUserCollision* Collision = Seat.Data[1].GetPtr<FSmartObjectSlotUserCollision>();
	ASSERT_NE(Collision, nullptr);
	EXPECT_FLOAT_EQ(Collision->Capsule.Radius, 20.f);
	// The record is asked for by its base type first and then by its exact type: a record of a
	// derived type also answers to the state data base.
	ASSERT_TRUE(Seat.Data[2].IsA<FSmartObjectSlotStateData>());
	EXPECT_EQ(Seat.Data[2].Get<FTestSlotCounter>().Uses, 2);

	// The slot's own definitions come first; the second slot falls back on the defaults.
	EXPECT_EQ(Definition->GetBehaviorDefinition(0, nullptr), Sit);
	// Seat has no wave behaviour of its own, so the search goes on to the defaults and returns the
	// very same object, not a copy.
	EXPECT_EQ(Definition->GetBehaviorDefinition(0, UTestWaveBehavior::StaticClass()), Definition->DefaultBehaviorDefinitions[0].Get());
	EXPECT_NE(Definition->GetBehaviorDefinition(1, UTestWaveBehavior::StaticClass()), nullptr);
	// Stand falls back on the defaults only; the sit behaviour of slot 0 is not shared with it.
	// Index 2 is past the last slot and gives null instead of failing.
	EXPECT_EQ(Definition->GetBehaviorDefinition(1, UTestSitBehavior::StaticClass()), nullptr);
	EXPECT_EQ(Definition->GetBehaviorDefinition(2, nullptr), nullptr);

	// Slot 0 sits 100 ahead of the owner, turned by 90 degrees; its entrance 50 ahead of the slot.
	const FTransform Owner(FRotator::ZeroRotator, FVector(1000.0, 0.0, 0.0));
	const TOptional<FTransform> SlotTransform = Definition->GetSlotWorldTransform(0, Owner);
	ASSERT_TRUE(SlotTransform.IsSet());
	EXPECT_TRUE(SlotTransform->GetLocation().Equals(FVector(1100.0, 0.0, 0.0), 1e-6));
	FTransform EntranceTransform;
	// The slot's yaw of 90 degrees turns its forward axis to world +Y, so the entrance offset of
	// 50 is added to Y and gives (1100, 50, 0). If the slot's rotation were ignored, the result
	// would be (1150, 0, 0). The small tolerance absorbs rounding in the rotation.
	ASSERT_TRUE(Entrance->GetWorldTransform(*SlotTransform, EntranceTransform));
	EXPECT_TRUE(EntranceTransform.GetLocation().Equals(FVector(1100.0, 50.0, 0.0), 1e-6)) << *EntranceTransform.GetLocation().ToString();
	// An index past the last slot yields an unset optional, so a caller cannot mistake it for a
	// real place at the origin.
	EXPECT_FALSE(Definition->GetSlotWorldTransform(2, Owner).IsSet());
}

TEST(SmartObjectDefinitionTest, RefusesUnknownNamesAndValuesThatAreNotFinite)
{
	struct FCase
	{
		const char* Label;
		const char* Json;
		const char* ErrorPart;
	};
	// Each document has one fault, and its third entry is the text the error must contain.
	// Misspelled keys are refused rather than skipped: otherwise "Slot" would read as a definition
	// without slots, and "Offsett" would leave the slot at its default place. Vector is an
	// existing struct, but being known is not enough to make it a slot record.
	const FCase Cases[] = {
		{"unknown behaviour class", R"({"Slots": [ {"BehaviorDefinitions": [ {"$Class": "NoSuchBehavior"} ]} ]})", "NoSuchBehavior"},
		{"unknown record type", R"({"Slots": [ {"Data": [ {"$Type": "NoSuchAnnotation"} ]} ]})", "NoSuchAnnotation"},
		{"record without type", R"({"Slots": [ {"Data": [ {"Offset": {"X": 1}} ]} ]})", "$Type"},
		{"a struct that is no record", R"({"Slots": [ {"Data": [ {"$Type": "Vector"} ]} ]})", "Vector"},
		{"unknown record field", R"({"Slots": [ {"Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation", "Priority": 2} ]} ]})", "Priority"},
		{"unknown slot field", R"({"Slots": [ {"Offsett": {"X": 1}} ]})", "Offsett"},
		{"unknown top-level field", R"({"Slot": []})", "Slot"},
	};
	for (const FCase& Case : Cases)
	{
		// A new string for each case, so a message left by an earlier one cannot satisfy the
		// check.
		FString Error;
		EXPECT_EQ(ReadDefinition(Case.Json, &Error), nullptr) << Case.Label;
		EXPECT_TRUE(Error.Contains(FString(Case.ErrorPart))) << Case.Label << ": " << *Error;
	}
}

// JSON text cannot spell a value that is not finite (the parser refuses 1e400), but documents built in
// code can hold one.
TEST(SmartObjectDefinitionTest, RefusesOffsetsAndRotationsThatAreNotFinite)
{
	RegisterSmartObjectTestTypes();
	const double Infinity = std::numeric_limits<double>::infinity();
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	nlohmann::json SlotOffset = nlohmann::json::parse(R"({"Slots": [ {} ]})");
	// Indexing a missing key creates it, so the empty slot gains an Offset holding nothing but
	// this X.
	SlotOffset["Slots"][0]["Offset"]["X"] = Infinity;
	nlohmann::json EntranceRotation = nlohmann::json::parse(R"({"Slots": [ {}, {"Data": [ {"$Type": "SmartObjectSlotEntranceAnnotation"} ]} ]})");
	// The fault sits in the second slot, so the expected "Slots[1].Data[0]" proves that the
	// message carries the real indices and not just zeros.
	EntranceRotation["Slots"][1]["Data"][0]["Rotation"]["Yaw"] = NaN;
	nlohmann::json CapsuleRadius = nlohmann::json::parse(R"({"Slots": [ {"Data": [ {"$Type": "SmartObjectSlotUserCollision"} ]} ]})");
	CapsuleRadius["Slots"][0]["Data"][0]["Capsule"]["Radius"] = -Infinity;
	const std::pair<const char*, const nlohmann::json*> Cases[] = {
		{"Slots[0]", &SlotOffset}, {"Slots[1].Data[0]", &EntranceRotation}, {"Slots[0].Data[0]", &CapsuleRadius}};
	for (const auto& [ErrorPart, Json] : Cases)
	{
		USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>();
		FString Error;
		EXPECT_FALSE(Definition->ReadJson(*Json, &Error)) << ErrorPart;
		EXPECT_TRUE(Error.Contains(FString(ErrorPart)) && Error.Contains(TEXT("not finite"))) << ErrorPart << ": " << *Error;
		// In the entrance case slot 0 is valid and only slot 1 is refused, yet no slot may remain:
		// a read takes over everything or nothing.
		EXPECT_TRUE(Definition->GetSlots().IsEmpty()) << ErrorPart;
	}
}

TEST(SmartObjectDefinitionTest, ARefusedReadLeavesTheDefinitionAsItWas)
{
	USmartObjectDefinition* Definition = ReadDefinition(TwoSlots);
	ASSERT_NE(Definition, nullptr);
	FString Error;
	nlohmann::json Bad = nlohmann::json::parse(R"({"Slots": [ {} ]})");
	// Two kinds of refusal follow on the same definition, a bad value and an unknown record type.
	// Both documents have a single slot, so taking over even part of one would show against the
	// two slots and three records expected below.
	Bad["Slots"][0]["Offset"]["Z"] = std::numeric_limits<double>::quiet_NaN();
	EXPECT_FALSE(Definition->ReadJson(Bad, &Error));
	EXPECT_FALSE(Definition->ReadJson(nlohmann::json::parse(R"({"Slots": [ {"Data": [ {"$Type": "Nope"} ]} ]})"), &Error));
	EXPECT_EQ(Definition->GetSlots().Num(), 2);
	EXPECT_EQ(Definition->GetSlots()[0].Data.Num(), 3);
}

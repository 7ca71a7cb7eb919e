// Input actions and mapping contexts as content: a good asset loads with its triggers, modifiers and
// mappable settings; an asset naming an unknown value type, key, trigger, modifier or action is refused
// with an error naming the asset and the field, and the other assets still load.
#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/EngineTestHelpers.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Actions/InputModifiers.h"
#include "EnhancedInput/Actions/InputTriggers.h"
#include "EnhancedInput/EnhancedInputModule.h"

#include <gtest/gtest.h>

namespace
{
	// Writes small JSON assets into a temporary project, loads them by object path and checks
	// either the loaded objects or the error a refusal gives. The fixture puts one good action and
	// one good context in place before each test, the context pointing at the action. The first
	// test reads both back field by field. The second adds faulty files beside them, expects each
	// to be refused, and then loads the good context to show that the refusals did no harm to it.
	class ActionContent : public ::testing::Test
	{
	protected:
		// Classes and loader hooks go in before a load is tried, because the JSON names its
		// classes by script path and the loader has to find them.
		void SetUp() override
		{
			EnhancedInput::RegisterClasses();
			ContentLoader::InstallLoaderHooks();
			Project.Write("Content/Input/IA_Jump.json", R"({
				"$Class": "/Script/EnhancedInput.InputAction",
				"ValueType": "Boolean",
				"ActionDescription": "Jump",
				"Triggers": [{"$Class": "/Script/EnhancedInput.InputTriggerHold", "HoldTimeThreshold": 0.5}],
				"Modifiers": [{"$Class": "/Script/EnhancedInput.InputModifierNegate", "bY": false}],
				"PlayerMappableKeySettings": {"Name": "Jump", "DisplayName": "Jump", "DisplayCategory": "Movement"}
			})");
			// Both mappings share one action, but the second has its own trigger and modifier.
			// They differ in class from the action's (Pressed and DeadZone against Hold and
			// Negate), so settings read from the wrong object would show up.
			Project.Write("Content/Input/IMC_Good.json", R"({
				"$Class": "/Script/EnhancedInput.InputMappingContext",
				"Mappings": [
					{"Action": "/Game/Input/IA_Jump.IA_Jump", "Key": "SpaceBar"},
					{"Action": "/Game/Input/IA_Jump.IA_Jump", "Key": "Gamepad_FaceButton_Bottom",
					 "Triggers": [{"$Class": "/Script/EnhancedInput.InputTriggerPressed"}],
					 "Modifiers": [{"$Class": "/Script/EnhancedInput.InputModifierDeadZone", "LowerThreshold": 0.3}]}
				]
			})");
		}

		EngineTest::FTempProject Project;
	};
}

TEST_F(ActionContent, AGoodActionAndContextLoadWithTheirTriggersModifiersAndSettings)
{
	// The context is loaded before the action is asked for, so its reference has to bring the
	// action in. The pointer comparisons with Jump further down then prove that both routes end at
	// the same object.
	const UInputMappingContext* Context = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/IMC_Good.IMC_Good"));
	ASSERT_NE(Context, nullptr);
	const UInputAction* Jump = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Jump.IA_Jump"));
	ASSERT_NE(Jump, nullptr);
	EXPECT_EQ(Jump->ValueType, EInputActionValueType::Boolean);
	EXPECT_EQ(Jump->ActionDescription.ToString(), TEXT("Jump"));
	ASSERT_EQ(Jump->Triggers.Num(), 1);
	const UInputTriggerHold* Hold = Cast<UInputTriggerHold>(Jump->Triggers[0]);
	ASSERT_NE(Hold, nullptr);
	EXPECT_EQ(Hold->HoldTimeThreshold, 0.5f);
	// This follows from the Hold trigger: a hold reports ongoing events while its time runs.
	EXPECT_TRUE(Jump->HasOngoingTriggers());
	ASSERT_EQ(Jump->Modifiers.Num(), 1);
	EXPECT_FALSE(CastChecked<UInputModifierNegate>(Jump->Modifiers[0])->bY);
	ASSERT_NE(Jump->PlayerMappableKeySettings, nullptr);
	EXPECT_EQ(Jump->PlayerMappableKeySettings->DisplayCategory.ToString(), TEXT("Movement"));

	ASSERT_EQ(Context->GetMappings().Num(), 2);
	const FEnhancedActionKeyMapping& Pad = Context->GetMappings()[1];
	EXPECT_EQ(Context->GetMappings()[0].Action, Jump);
	EXPECT_EQ(Pad.Action, Jump);
	EXPECT_EQ(Pad.Key, EKeys::Gamepad_FaceButton_Bottom);
	// The mapping's JSON gives no name, so "Jump" has to come from the action it points at.
	EXPECT_EQ(Pad.GetMappingName(), FName(TEXT("Jump")));
	ASSERT_EQ(Pad.Triggers.Num(), 1);
	EXPECT_NE(Cast<UInputTriggerPressed>(Pad.Triggers[0]), nullptr);
	ASSERT_EQ(Pad.Modifiers.Num(), 1);
	EXPECT_EQ(CastChecked<UInputModifierDeadZone>(Pad.Modifiers[0])->LowerThreshold, 0.3f);
}

TEST_F(ActionContent, AnAssetNamingSomethingUnknownIsRefusedWithTheAssetAndTheField)
{
	struct FCase
	{
		const char* Name;
		const char* Json;
		const TCHAR* Field;
	};
	// Every case has one fault. IA_BadModifier names a class that exists but is a trigger, so
	// being known is not enough: the class must fit the list. IMC_BadAction puts a good mapping
	// first, so the expected index 1 shows that the error gives the position of the faulty
	// element.
	const FCase Cases[] = {
		{"IA_BadType", R"({"$Class": "/Script/EnhancedInput.InputAction", "ValueType": "Axis4D"})", TEXT("ValueType")},
		{"IA_BadTrigger", R"({"$Class": "/Script/EnhancedInput.InputAction", "Triggers": [{"$Class": "/Script/EnhancedInput.InputTriggerWobble"}]})",
			TEXT("Triggers[0]")},
		{"IA_BadModifier", R"({"$Class": "/Script/EnhancedInput.InputAction", "Modifiers": [{"$Class": "/Script/EnhancedInput.InputTriggerDown"}]})",
			TEXT("Modifiers[0]")},
		{"IMC_BadKey", R"({"$Class": "/Script/EnhancedInput.InputMappingContext", "Mappings": [{"Action": "/Game/Input/IA_Jump.IA_Jump", "Key": "Warp"}]})",
			TEXT("Mappings[0].Key")},
		{"IMC_BadAction", R"({"$Class": "/Script/EnhancedInput.InputMappingContext", "Mappings": [{"Action": "/Game/Input/IA_Jump.IA_Jump", "Key": "W"},
			{"Action": "/Game/Input/IA_Missing.IA_Missing", "Key": "S"}]})", TEXT("Mappings[1].Action")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Project.Write(std::string("Content/Input/") + Case.Name + ".json", Case.Json);
		// The name appears twice, as package and as object: IA_BadType.json is asked for as
		// /Game/Input/IA_BadType.IA_BadType.
		const FString Path = FString::Printf(TEXT("/Game/Input/%s.%s"), Case.Name, Case.Name);
		// A new capture for each case, so an error logged for an earlier one cannot satisfy the
		// check below.
		FScopedLogCapture Log(false);
		FString Error;
		// Asking for plain UObject rules out a class mismatch as the reason for the null result.
		EXPECT_EQ(StaticLoadObject(UObject::StaticClass(), nullptr, Path, &Error), nullptr);
		EXPECT_TRUE(Error.Contains(Case.Name)) << *Error;
		EXPECT_TRUE(Error.Contains(Case.Field)) << *Error;
		EXPECT_TRUE(Log.Contains(NAME_None, ELogVerbosity::Error, Case.Field)) << "the refusal is logged";
	}
	// The path leaves out the object name after the dot, and this short form has to find the asset
	// as well.
	EXPECT_NE(LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/IMC_Good")), nullptr) << "the rest of the content loads";
}

// Behaviour trees and blackboards loaded as JSON content, and the files they refuse.
#include "AI/BehaviorTree/BehaviorTreeTestNodes.h"
#include "Object/UObject/Package.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/AI/BehaviorTree/BTCompositeNode.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/AI/BehaviorTree/Tasks/BTTask_Wait.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"

#include <gtest/gtest.h>

namespace
{
	// The key types matter to the tests: the key-set task accepts the vector "Goal" and must
	// refuse the bool "Alert". A tree that loads this board sees three keys.
	const char* const Blackboard = R"({ "$Class": "/Script/AIModule.BlackboardData", "Keys": [
		{ "EntryName": "Target", "KeyType": { "$Class": "BlackboardKeyType_Object", "BaseClass": "/Script/Engine.Actor" } },
		{ "EntryName": "Goal", "KeyType": { "$Class": "BlackboardKeyType_Vector" } },
		{ "EntryName": "Alert", "KeyType": { "$Class": "BlackboardKeyType_Bool" } } ] })";

	// Children is pasted unchanged into the root sequence's array, so it must be a comma-separated
	// list of JSON values. The default path names the blackboard that SetUp writes.
	std::string TreeJson(const std::string& Children, const std::string& BlackboardPath = "/Game/AI/BB_Test.BB_Test")
	{
		return R"({ "$Class": "/Script/AIModule.BehaviorTree", "BlackboardAsset": ")" + BlackboardPath
			+ R"(", "RootNode": { "$Class": "BTComposite_Sequence", "NodeName": "Root", "Children": [ )" + Children + " ] } }";
	}

	class BehaviorTreeAssetTest : public ::testing::Test
	{
	protected:
		// The test node classes and loader hooks are put in place before any load, because the
		// JSON names those classes. Clearing the log lets each test count its entries from zero,
		// and the blackboard file must exist before a tree refers to it.
		void SetUp() override
		{
			RegisterBehaviorTreeTestClasses();
			ContentLoader::InstallLoaderHooks();
			EngineTest::ClearLog();
			Project.Write("Content/AI/BB_Test.json", Blackboard);
		}

		// The file name doubles as the object name: "BT_Good" is written to
		// Content/AI/BT_Good.json and loaded as /Game/AI/BT_Good.BT_Good.
		UBehaviorTree* Load(const std::string& Name, const std::string& Json, FString* OutError = nullptr)
		{
			Project.Write("Content/AI/" + Name + ".json", Json);
			const FString Path = FString::Printf(TEXT("/Game/AI/%s.%s"), Name.c_str(), Name.c_str());
			return LoadObject<UBehaviorTree>(nullptr, Path, OutError);
		}

		// Declared before World, so it is destroyed after it and the project outlives the world
		// that uses its content.
		EngineTest::FTempProject Project;
		EngineTest::FTestWorld World;
	};
}

// Checks a good file twice over: first the loaded nodes and their properties, then a real run
// whose progress depends on the blackboard value.
TEST_F(BehaviorTreeAssetTest, LoadedTreeRunsWithItsNodesPropertiesAndBlackboard)
{
	UBehaviorTree* Tree = Load("BT_Good", TreeJson(R"(
		{ "$Class": "TestBTTask_KeySet", "BlackboardKey": { "SelectedKeyName": "Goal" } },
		{ "$Class": "TestBTTask", "Label": "json", "TicksToFinish": 2, "bSucceed": false },
		{ "$Class": "BTTask_Wait", "WaitTime": 9.0 })"));
	ASSERT_NE(Tree, nullptr);
	ASSERT_TRUE(Tree->IsReadyToRun()) << *Tree->GetLoadError();
	// The root and its three tasks make four nodes, in depth-first order: the sequence at 0, the
	// key-set task at 1, the test task at 2 and the wait at 3.
	ASSERT_EQ(Tree->GetNodes().Num(), 4);
	EXPECT_EQ(Tree->GetBlackboardAsset()->GetNumKeys(), 3);
	EXPECT_EQ(Tree->GetNodes()[0]->GetNodeName(), FString(TEXT("Root")));
	EXPECT_EQ(Tree->GetNodes()[1]->GetStaticDescription(), FString(TEXT("KeySet: Goal")));
	EXPECT_EQ(Tree->GetNodes()[3]->GetStaticDescription(), FString(TEXT("Wait: 9.0s")));
	EXPECT_EQ(Tree->GetNodes()[2]->GetParentNode(), Tree->RootNode);
	EXPECT_EQ(Tree->GetNodes()[2]->GetExecutionIndex(), 2);

	AAIController* Controller = World->SpawnActor<AAIController>();
	Controller->Possess(World->SpawnActor<APawn>());
	ASSERT_TRUE(Controller->RunBehaviorTree(Tree));
	UBlackboardComponent* Values = Controller->GetBlackboardComponent();
	ASSERT_NE(Values, nullptr);
	// The goal is unset, so the first task fails the sequence each run.
	World.Tick(3);
	// A sequence stops at its first failing child, so the task labelled "json" must not have
	// started yet.
	EXPECT_EQ(EngineTest::CountOf("json:execute"), 0);
	Values->SetValueAsVector(FName(TEXT("Goal")), FVector(5.0, 0.0, 0.0));
	// The restart, then two ticks of the test task.
	World.Tick(3);
	// With TicksToFinish 2 and bSucceed false, the task starts once and ends once in failure. That
	// failure also ends the sequence, so the nine-second wait is not reached.
	EXPECT_EQ(EngineTest::CountOf("json:execute"), 1);
	EXPECT_EQ(EngineTest::CountOf("json:finished-failed"), 1);
}

// Each row holds one defect and states at which stage it must be caught: by the content loader,
// which returns no asset, or by the tree's own check, which leaves an asset that is not ready to
// run.
TEST_F(BehaviorTreeAssetTest, BadFilesAreRefusedWithTheirPath)
{
	struct FRow
	{
		const char* Name;
		// A std::string because TreeJson assembles most of these texts at run time; the other text
		// fields point at literals.
		std::string Json;
		// Refused by the content loader (no asset), else loaded but not ready to run.
		bool bLoaderRefuses;
		// Only a fragment of the message, searched for in the loader's error or in the tree's load
		// error according to bLoaderRefuses.
		const TCHAR* Reason;
	};
	// The loader refuses two rows, the unknown class and the task placed where a composite is
	// required. The last two rows write out the whole file because TreeJson always supplies a root
	// sequence.
	const FRow Rows[] = {
		{"BT_UnknownNode", TreeJson(R"({ "$Class": "BTTask_DoesNotExist" })"), true, TEXT("BTTask_DoesNotExist")},
		{"BT_MissingKey", TreeJson(R"({ "$Class": "TestBTTask_KeySet", "BlackboardKey": { "SelectedKeyName": "Nope" } })"), false,
			TEXT("'Nope' is not in")},
		{"BT_WrongKeyType", TreeJson(R"({ "$Class": "TestBTTask_KeySet", "BlackboardKey": { "SelectedKeyName": "Alert" } })"), false,
			TEXT("which the node does not accept")},
		{"BT_NoChildren", TreeJson(R"({ "$Class": "BTComposite_Selector", "NodeName": "Empty", "Children": [] })"), false,
			TEXT("composite 'Empty' has no children")},
		{"BT_NullChild", TreeJson("null"), false, TEXT("missing child")},
		{"BT_NoBlackboard", TreeJson(R"({ "$Class": "TestBTTask", "Label": "x" })", "/Game/AI/BB_Missing.BB_Missing"), false,
			TEXT("could not be loaded")},
		{"BT_NoRoot", R"({ "$Class": "/Script/AIModule.BehaviorTree" })", false, TEXT("no root composite")},
		{"BT_TaskAsRoot", R"({ "$Class": "/Script/AIModule.BehaviorTree", "RootNode": { "$Class": "TestBTTask" } })", true, TEXT("RootNode")},
	};
	for (const FRow& Row : Rows)
	{
		// A fresh capture for each row keeps one row's messages from satisfying the checks of
		// another.
		FScopedLogCapture Capture(false);
		FString Error;
		UBehaviorTree* Tree = Load(Row.Name, Row.Json, &Error);
		const FString Path = FString::Printf(TEXT("/Game/AI/%s.%s"), Row.Name, Row.Name);
		if (Row.bLoaderRefuses)
		{
			EXPECT_EQ(Tree, nullptr) << Row.Name;
			EXPECT_NE(Error.Find(Path), INDEX_NONE) << Row.Name << ": " << *Error;
			EXPECT_NE(Error.Find(Row.Reason), INDEX_NONE) << Row.Name << ": " << *Error;
			// There is no tree to examine or run, so the remaining checks apply only to rows that
			// load.
			continue;
		}
		// A fatal assertion returns from the test, so a failure here also skips the rows that
		// follow; the EXPECT checks let the loop go on.
		ASSERT_NE(Tree, nullptr) << Row.Name << ": " << *Error;
		EXPECT_FALSE(Tree->IsReadyToRun()) << Row.Name;
		EXPECT_NE(Tree->GetLoadError().Find(Row.Reason), INDEX_NONE) << Row.Name << ": " << *Tree->GetLoadError();
		EXPECT_TRUE(Capture.Contains(FName(TEXT("LogBehaviorTree")), ELogVerbosity::Error, *Path)) << Row.Name << "\n" << *Capture.ToString();

		// A controller asked to run it logs the refusal and runs nothing.
		Capture.Clear();
		// A new controller for each row, so the null brain component below cannot be affected by
		// an earlier row.
		AAIController* Controller = World->SpawnActor<AAIController>();
		EXPECT_FALSE(Controller->RunBehaviorTree(Tree)) << Row.Name;
		EXPECT_EQ(Controller->GetBrainComponent(), nullptr) << Row.Name;
		// The capture was cleared after the load, so this message must come from the attempt to
		// run the tree.
		EXPECT_TRUE(Capture.Contains(FName(TEXT("LogBehaviorTree")), ELogVerbosity::Error, TEXT("was refused at load"))) << Row.Name;
	}
}

// Follows one defect through two assets: the blackboard is refused for its duplicate name, and a
// tree with a valid task is then refused because it uses that blackboard.
TEST_F(BehaviorTreeAssetTest, BlackboardWithATwiceUsedNameIsRefused)
{
	FScopedLogCapture Capture(false);
	// The two entries share the name "A" but differ in type, so a lookup by name would be
	// ambiguous.
	Project.Write("Content/AI/BB_Twice.json", R"({ "$Class": "/Script/AIModule.BlackboardData", "Keys": [
		{ "EntryName": "A", "KeyType": { "$Class": "BlackboardKeyType_Int" } },
		{ "EntryName": "A", "KeyType": { "$Class": "BlackboardKeyType_Float" } } ] })");
	UBlackboardData* Asset = LoadObject<UBlackboardData>(nullptr, TEXT("/Game/AI/BB_Twice.BB_Twice"));
	// The blackboard is still returned as an object; its refusal shows in IsValid and GetLoadError
	// instead.
	ASSERT_NE(Asset, nullptr);
	EXPECT_FALSE(Asset->IsValid());
	EXPECT_NE(Asset->GetLoadError().Find(TEXT("'A' is defined twice")), INDEX_NONE);
	UBehaviorTree* Tree = Load("BT_BadBoard", TreeJson(R"({ "$Class": "TestBTTask", "Label": "x" })", "/Game/AI/BB_Twice.BB_Twice"));
	ASSERT_NE(Tree, nullptr);
	EXPECT_FALSE(Tree->IsReadyToRun());
	// The message differs from the missing-blackboard case, which expects "could not be loaded":
	// here the asset exists but is itself invalid.
	EXPECT_NE(Tree->GetLoadError().Find(TEXT("was refused")), INDEX_NONE);
}

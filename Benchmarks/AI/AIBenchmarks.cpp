// One tick of 1000 AIs, each side in the same run (use --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=N to alternate them):
//  - behaviour trees: 1000 AI controllers, each running a looped sequence of three latent tasks that
//    finish after 2, 3 and 4 ticks, ticked through their tree components; the reference is a state
//    machine per controller that calls the same task nodes (ExecuteTask, TickTask) on the same kind
//    of node memory, in the same order: the next task executes on the tick its predecessor ends,
//    and after the third the run starts over on the next tick, as a looped tree does (both sides
//    count 0.3 executions per agent and tick); a second reference hosts the same machine in a
//    component of each controller, ticked through TickComponent like the tree component;
//  - state trees: 1000 instances of a three-state tree (A -> B -> C -> A on completion) whose tasks
//    finish after 2, 3 and 4 ticks, each ticked through an execution context made for the tick with
//    its context data (as UStateTreeComponent does); the reference is a switch per instance that does
//    the same task work (enter, tick, exit) on the same instance-data struct; a third side runs the
//    tree in a state-tree component on each of 1000 controllers, as the game does.
#include "Engine/AI/AIModuleClasses.h"
#include "Engine/AI/BehaviorTree/BTCompositeNode.h"
#include "Engine/AI/BehaviorTree/BTTaskNode.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/EngineTestHelpers.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Object/UObject/Package.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeClasses.h"
#include "StateTree/StateTreeComponent.h"
#include "StateTree/StateTreeExecutionContext.h"
#include "StateTree/StateTreeSchema.h"
#include "StateTree/StateTreeTaskBase.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
	constexpr int32 NumAgents = 1000;
	constexpr float DeltaTime = 1.f / 30.f;

	// ---- Behaviour trees ------------------------------------------------------------------------

	// Task executions on either side.
	int64 GExecutions = 0;

	class UBenchLatentTask : public UBTTaskNode
	{
		KCLASS(UBenchLatentTask, UBTTaskNode)

	public:
		UBenchLatentTask() { bNotifyTick = true; }
		int32 Ticks = 2;
		struct FMemory
		{
			int32 Remaining;
			bool bDone;
		};
		uint16 GetInstanceMemorySize() const override { return sizeof(FMemory); }
		EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override
		{
			FMemory* Memory = CastInstanceNodeMemory<FMemory>(NodeMemory);
			Memory->Remaining = Ticks;
			Memory->bDone = false;
			++GExecutions;
			return EBTNodeResult::InProgress;
		}
		void TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds) override
		{
			FMemory* Memory = CastInstanceNodeMemory<FMemory>(NodeMemory);
			if (--Memory->Remaining <= 0)
			{
				Memory->bDone = true;
				FinishLatentTask(OwnerComp, EBTNodeResult::Succeeded);
			}
		}
	};

	// The reference: per controller the running step (RestartStep between runs) and the three tasks' memory.
	struct FMachine
	{
		static constexpr int32 RestartStep = 3;
		int32 Step = 0;
		UBenchLatentTask::FMemory Memory[3];

		// One tick: the same task calls, in the same order, as the tree component makes.
		void Tick(const TArray<UBenchLatentTask*>& Tasks, UBehaviorTreeComponent& IdleComponent)
		{
			if (Step == RestartStep)
			{
				// The run ended on the last tick: a looped tree starts over on the next one.
				Step = 0;
				Tasks[0]->ExecuteTask(IdleComponent, reinterpret_cast<uint8*>(&Memory[0]));
				return;
			}
			Tasks[Step]->TickTask(IdleComponent, reinterpret_cast<uint8*>(&Memory[Step]), DeltaTime);
			if (Memory[Step].bDone)
			{
				// The sequence goes on to the next task at once; after the last one the run has ended.
				if (++Step < RestartStep)
				{
					Tasks[Step]->ExecuteTask(IdleComponent, reinterpret_cast<uint8*>(&Memory[Step]));
				}
			}
		}
	};

	// The same machine hosted like the tree: a component of each controller, ticked through TickComponent.
	class UBenchMachineComponent : public UActorComponent
	{
		KCLASS(UBenchMachineComponent, UActorComponent)

	public:
		UBenchMachineComponent() = default;
		FMachine Machine;
		const TArray<UBenchLatentTask*>* Tasks = nullptr;
		UBehaviorTreeComponent* IdleComponent = nullptr;
		void TickComponent(float DeltaSeconds, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override
		{
			Super::TickComponent(DeltaSeconds, TickType, ThisTickFunction);
			Machine.Tick(*Tasks, *IdleComponent);
		}
	};

	struct FBehaviorTreeWorld
	{
		EngineTest::FTestWorld World;
		UBehaviorTree* Tree = nullptr;
		TArray<UBenchLatentTask*> Tasks;
		TArray<UBehaviorTreeComponent*> Brains;
		std::vector<FMachine> Machines;
		TArray<UActorComponent*> MachineComponents;
		UBehaviorTreeComponent* IdleComponent = nullptr;

		FBehaviorTreeWorld()
		{
			RegisterAIModuleClasses();
			UBenchLatentTask::StaticClass();
			UBenchMachineComponent::StaticClass();
			Tree = NewObject<UBehaviorTree>(GetTransientPackage());
			Tree->AddToRoot();
			UBTComposite_Sequence* Root = Tree->CreateRoot<UBTComposite_Sequence>();
			for (int32 Index = 0; Index < 3; ++Index)
			{
				UBenchLatentTask* Task = Root->AddChild<UBenchLatentTask>();
				Task->Ticks = 2 + Index;
				Tasks.Add(Task);
			}
			Tree->InitializeTree();
			for (int32 Agent = 0; Agent < NumAgents; ++Agent)
			{
				AAIController* Controller = World->SpawnActor<AAIController>();
				Controller->Possess(World->SpawnActor<APawn>());
				Controller->RunBehaviorTree(Tree);
				Brains.Add(Cast<UBehaviorTreeComponent>(Controller->GetBrainComponent()));
			}
			// The reference's tasks report to a component that runs nothing (the call returns at once).
			AAIController* Idle = World->SpawnActor<AAIController>();
			IdleComponent = NewObject<UBehaviorTreeComponent>(Idle);
			Machines.resize(NumAgents);
			for (FMachine& Machine : Machines)
			{
				Tasks[0]->ExecuteTask(*IdleComponent, reinterpret_cast<uint8*>(&Machine.Memory[0]));
			}
			for (UBehaviorTreeComponent* Brain : Brains)
			{
				UBenchMachineComponent* Component = NewObject<UBenchMachineComponent>(Brain->GetOwner());
				Component->Tasks = &Tasks;
				Component->IdleComponent = IdleComponent;
				Tasks[0]->ExecuteTask(*IdleComponent, reinterpret_cast<uint8*>(&Component->Machine.Memory[0]));
				MachineComponents.Add(Component);
			}
		}

		void TickTrees()
		{
			for (UBehaviorTreeComponent* Brain : Brains)
			{
				Brain->TickComponent(DeltaTime, LEVELTICK_All, nullptr);
			}
		}

		void TickReference()
		{
			for (FMachine& Machine : Machines)
			{
				Machine.Tick(Tasks, *IdleComponent);
			}
		}

		void TickReferenceComponents()
		{
			for (UActorComponent* Component : MachineComponents)
			{
				Component->TickComponent(DeltaTime, LEVELTICK_All, nullptr);
			}
		}
	};

	FBehaviorTreeWorld& BehaviorTrees()
	{
		static FBehaviorTreeWorld* Instance = new FBehaviorTreeWorld();
		return *Instance;
	}

	void BM_BehaviorTree_Trees(benchmark::State& State)
	{
		FBehaviorTreeWorld& Setup = BehaviorTrees();
		GExecutions = 0;
		for (auto _ : State)
		{
			Setup.TickTrees();
		}
		State.SetItemsProcessed(State.iterations() * NumAgents);
		State.counters["executions_per_agent_tick"] = double(GExecutions) / double(State.iterations() * NumAgents);
	}
	BENCHMARK(BM_BehaviorTree_Trees)->Unit(benchmark::kMicrosecond);

	void BM_BehaviorTree_Reference(benchmark::State& State)
	{
		FBehaviorTreeWorld& Setup = BehaviorTrees();
		GExecutions = 0;
		for (auto _ : State)
		{
			Setup.TickReference();
		}
		State.SetItemsProcessed(State.iterations() * NumAgents);
		State.counters["executions_per_agent_tick"] = double(GExecutions) / double(State.iterations() * NumAgents);
	}
	BENCHMARK(BM_BehaviorTree_Reference)->Unit(benchmark::kMicrosecond);

	// The reference hosted per controller as a component (the hosting cost the tree also pays).
	void BM_BehaviorTree_ReferenceComponents(benchmark::State& State)
	{
		FBehaviorTreeWorld& Setup = BehaviorTrees();
		GExecutions = 0;
		for (auto _ : State)
		{
			Setup.TickReferenceComponents();
		}
		State.SetItemsProcessed(State.iterations() * NumAgents);
		State.counters["executions_per_agent_tick"] = double(GExecutions) / double(State.iterations() * NumAgents);
	}
	BENCHMARK(BM_BehaviorTree_ReferenceComponents)->Unit(benchmark::kMicrosecond);

	// ---- State trees ----------------------------------------------------------------------------

	struct FBenchTaskData
	{
		KSTRUCT(FBenchTaskData, KPROPERTY(Ticks))
		int32 Ticks = 2;
		int32 Remaining = 0;
		int32 Entries = 0;
		bool operator==(const FBenchTaskData& Other) const = default;
	};

	// Task entries on either side, to show both do the same work per tick.
	int64 GTaskEntries = 0;

	// The task work both sides do.
	inline void Enter(FBenchTaskData& Data)
	{
		Data.Remaining = Data.Ticks;
		++Data.Entries;
		++GTaskEntries;
	}
	inline bool Advance(FBenchTaskData& Data) { return --Data.Remaining <= 0; }
	inline void Exit(FBenchTaskData& Data) { Data.Remaining = 0; }

	struct FBenchStateTreeTask : FStateTreeTaskBase
	{
		KSTRUCT(FBenchStateTreeTask)
		const UScriptStruct* GetInstanceDataType() const override { return FBenchTaskData::StaticStruct(); }
		EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
		{
			Enter(Context.GetInstanceData<FBenchTaskData>(*this));
			return EStateTreeRunStatus::Running;
		}
		EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaSeconds) const override
		{
			return Advance(Context.GetInstanceData<FBenchTaskData>(*this)) ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Running;
		}
		void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override
		{
			Exit(Context.GetInstanceData<FBenchTaskData>(*this));
		}
	};

	struct FStateTreeWorld
	{
		EngineTest::FTestWorld World;
		UStateTree* Tree = nullptr;
		AAIController* Controller = nullptr;
		APawn* Pawn = nullptr;
		std::vector<std::unique_ptr<FStateTreeInstanceData>> Instances;
		// The same tree run by a state-tree component on each of 1000 more controllers.
		TArray<UStateTreeComponent*> Components;
		struct FMachine
		{
			int32 State = 0;
			FBenchTaskData Data[3];
		};
		std::vector<FMachine> Machines;

		FStateTreeWorld()
		{
			RegisterAIModuleClasses();
			RegisterStateTreeClasses();
			FStateTreeTaskRegistry::Register<FBenchStateTreeTask>();
			Tree = NewObject<UStateTree>(GetTransientPackage());
			Tree->AddToRoot();
			UStateTreeAIComponentSchema* Schema = NewObject<UStateTreeAIComponentSchema>(Tree);
			Schema->ContextActorClass = APawn::StaticClass();
			Tree->Schema = Schema;
			const TCHAR* Names[] = {TEXT("A"), TEXT("B"), TEXT("C")};
			Tree->States.Add(FStateTreeStateDesc{FName(TEXT("Root")), NAME_None, {}, {}});
			for (int32 Index = 0; Index < 3; ++Index)
			{
				FStateTreeStateDesc State;
				State.Name = FName(Names[Index]);
				State.Parent = FName(TEXT("Root"));
				FStateTreeTaskDesc Task;
				Task.Name = FName(*FString::Printf(TEXT("Task%d"), Index));
				Task.Type = TEXT("BenchStateTreeTask");
				Task.Values.Add(FName(TEXT("Ticks")), FString::Printf(TEXT("%d"), 2 + Index));
				State.Tasks.Add(Task);
				State.Transitions.Add(FStateTreeTransitionDesc{EStateTreeTransitionTrigger::OnStateCompleted, EStateTreeTransitionType::GotoState,
					FName(Names[(Index + 1) % 3])});
				Tree->States.Add(State);
			}
			if (!Tree->Link())
			{
				fprintf(stderr, "bench tree refused: %s\n", *Tree->GetLoadError());
			}
			Controller = World->SpawnActor<AAIController>();
			Pawn = World->SpawnActor<APawn>();
			Controller->Possess(Pawn);
			for (int32 Agent = 0; Agent < NumAgents; ++Agent)
			{
				Instances.push_back(std::make_unique<FStateTreeInstanceData>());
				FStateTreeExecutionContext Context(*Controller, *Tree, *Instances.back());
				Fill(Context);
				Context.Start(nullptr, Agent);
			}
			for (int32 Agent = 0; Agent < NumAgents; ++Agent)
			{
				AAIController* Owner = World->SpawnActor<AAIController>();
				Owner->Possess(World->SpawnActor<APawn>());
				UStateTreeComponent* Brain = NewObject<UStateTreeComponent>(Owner);
				Brain->bStartLogicAutomatically = false;
				Brain->RegisterComponent();
				Brain->SetStateTree(Tree);
				Brain->StartLogic();
				Components.Add(Brain);
			}
			Machines.resize(NumAgents);
			for (FMachine& Machine : Machines)
			{
				for (int32 Index = 0; Index < 3; ++Index)
				{
					Machine.Data[Index].Ticks = 2 + Index;
				}
				Enter(Machine.Data[0]);
			}
		}

		void Fill(FStateTreeExecutionContext& Context) const
		{
			static const FName ControllerName(TEXT("AIController"));
			static const FName ActorName(TEXT("Actor"));
			Context.SetContextDataByName(ControllerName, FStateTreeDataView(Controller));
			Context.SetContextDataByName(ActorName, FStateTreeDataView(Pawn));
		}

		void TickTrees()
		{
			for (std::unique_ptr<FStateTreeInstanceData>& Instance : Instances)
			{
				FStateTreeExecutionContext Context(*Controller, *Tree, *Instance);
				Fill(Context);
				Context.Tick(DeltaTime);
			}
		}

		void TickComponents()
		{
			for (UStateTreeComponent* Brain : Components)
			{
				Brain->TickComponent(DeltaTime, LEVELTICK_All, nullptr);
			}
		}

		void TickReference()
		{
			for (FMachine& Machine : Machines)
			{
				switch (Machine.State)
				{
				case 0:
				case 1:
				case 2:
					if (Advance(Machine.Data[Machine.State]))
					{
						Exit(Machine.Data[Machine.State]);
						Machine.State = (Machine.State + 1) % 3;
						// Fresh instance data on entry, as the tree gives it.
						const int32 Ticks = Machine.Data[Machine.State].Ticks;
						const int32 Entries = Machine.Data[Machine.State].Entries;
						Machine.Data[Machine.State] = FBenchTaskData();
						Machine.Data[Machine.State].Ticks = Ticks;
						Machine.Data[Machine.State].Entries = Entries;
						Enter(Machine.Data[Machine.State]);
					}
					break;
				default:
					break;
				}
			}
		}
	};

	FStateTreeWorld& StateTrees()
	{
		static FStateTreeWorld* Instance = new FStateTreeWorld();
		return *Instance;
	}

	void BM_StateTree_Trees(benchmark::State& State)
	{
		FStateTreeWorld& Setup = StateTrees();
		GTaskEntries = 0;
		for (auto _ : State)
		{
			Setup.TickTrees();
		}
		State.SetItemsProcessed(State.iterations() * NumAgents);
		State.counters["running"] = Setup.Instances[0]->GetRunStatus() == EStateTreeRunStatus::Running ? 1 : 0;
		State.counters["entries_per_agent_tick"] = double(GTaskEntries) / double(State.iterations() * NumAgents);
	}
	BENCHMARK(BM_StateTree_Trees)->Unit(benchmark::kMicrosecond);

	void BM_StateTree_Reference(benchmark::State& State)
	{
		FStateTreeWorld& Setup = StateTrees();
		GTaskEntries = 0;
		for (auto _ : State)
		{
			Setup.TickReference();
		}
		State.SetItemsProcessed(State.iterations() * NumAgents);
		State.counters["entries_per_agent_tick"] = double(GTaskEntries) / double(State.iterations() * NumAgents);
	}
	BENCHMARK(BM_StateTree_Reference)->Unit(benchmark::kMicrosecond);

	// The tree as the game runs it: a state-tree component per controller, which fills the context
	// (controller and pawn) on every tick.
	void BM_StateTree_Components(benchmark::State& State)
	{
		FStateTreeWorld& Setup = StateTrees();
		GTaskEntries = 0;
		for (auto _ : State)
		{
			Setup.TickComponents();
		}
		State.SetItemsProcessed(State.iterations() * NumAgents);
		State.counters["running"] = Setup.Components[0]->IsRunning() ? 1 : 0;
		State.counters["entries_per_agent_tick"] = double(GTaskEntries) / double(State.iterations() * NumAgents);
	}
	BENCHMARK(BM_StateTree_Components)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();

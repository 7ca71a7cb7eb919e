// The server's creatures on the seeded voxel terrain, end to end: "--creatures N" spawns N of the
// default content, each wandering to one random reachable goal after another in one of three ways (a
// behaviour tree with "Move To" on the engine navigation, one with "--> Skarn Move To <--" on the grid,
// a state tree that plans on the grid and follows the plan with the engine's path following); every
// move is logged with its way when it ends and the moves are counted per result at exit, per way too.
#include "Server/ServerProcess.h"

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
	using ServerTest::Contains;
	using ServerTest::FRunResult;
	using ServerTest::FServerProject;
	using ServerTest::LineWith;
	using ServerTest::RunServer;

	const char* const EngineWay = "behaviour tree \"Move To\", engine navigation";
	const char* const GridWay = "behaviour tree \"--> Skarn Move To <--\", grid navigation";
	const char* const PathWay = "state tree \"Skarn Find Path\" and \"Skarn Move To\", grid path on the engine's path following";

	struct FMove
	{
		std::string Creature;
		std::string Way;
		int Number = 0;
		unsigned RequestId = 0;
		std::string Result;
		double StraightDistance = 0.0;
		double Seconds = 0.0;
		double StoppedFromGoal = 0.0;
		int BlockMarks = 0;
		int RemovedTiles = 0;
		int Teleports = 0;
	};

	std::vector<FMove> ParseMoves(const std::string& Out)
	{
		static const std::regex Pattern(
			"Creature (BP_Moose_C_[0-9]+) move ([0-9]+) \\(([^()]+)\\), request ([0-9]+): ([A-Za-z]+) from X=\\S+ Y=\\S+ Z=\\S+ to X=\\S+ Y=\\S+ Z=\\S+, "
			"straight distance ([0-9]+) cm, ([0-9.]+) s, stopped ([0-9]+) cm from the goal \\(horizontally\\), ([0-9]+) block marks, ([0-9]+) removed tiles, "
			"([0-9]+) teleports");
		std::vector<FMove> Moves;
		for (std::sregex_iterator It(Out.begin(), Out.end(), Pattern), End; It != End; ++It)
		{
			const std::smatch& Match = *It;
			FMove Move;
			Move.Creature = Match[1].str();
			Move.Number = std::stoi(Match[2].str());
			Move.Way = Match[3].str();
			Move.RequestId = static_cast<unsigned>(std::stoul(Match[4].str()));
			Move.Result = Match[5].str();
			Move.StraightDistance = std::stod(Match[6].str());
			Move.Seconds = std::stod(Match[7].str());
			Move.StoppedFromGoal = std::stod(Match[8].str());
			Move.BlockMarks = std::stoi(Match[9].str());
			Move.RemovedTiles = std::stoi(Match[10].str());
			Move.Teleports = std::stoi(Match[11].str());
			Moves.push_back(Move);
		}
		return Moves;
	}

	TEST(KestruneServerCreatureMoves, CreaturesReachRandomReachableGoalsOnTheSeededTerrainInThreeWays)
	{
		const FServerProject Project;
		const FRunResult Run = RunServer({"--seconds", "45", "--fast", "--creatures", "3"}, std::string(), &Project);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err << Run.Out;
		// Three creatures in place of the configured handful, one in each way.
		EXPECT_TRUE(Contains(Run.Out, "Creature BP_Moose_C_2 of kind Character.Animal.Moose at ")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "Creature BP_Moose_C_3 of kind")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, std::string("Creature moves: 3 creatures walk to random reachable goals 400 to 1500 cm away: 1 by ") + EngineWay
			+ ", 1 by " + GridWay + ", 1 by " + PathWay + ".")) << Run.Out;
		const std::map<std::string, std::string> Ways = {{"BP_Moose_C_0", EngineWay}, {"BP_Moose_C_1", GridWay}, {"BP_Moose_C_2", PathWay}};
		for (const auto& [Creature, Way] : Ways)
		{
			EXPECT_TRUE(Contains(Run.Out, "Creature " + Creature + " moves by " + Way + ".")) << Run.Out;
		}

		const std::vector<FMove> Moves = ParseMoves(Run.Out);
		std::map<std::string, std::map<std::string, int>> CountsPerWay;
		std::map<std::string, int> Counts;
		std::map<std::string, int> GoalsReached;
		std::map<std::string, int> LastNumber;
		std::map<std::string, std::set<unsigned>> RequestIds;
		int NearGoal = 0;
		for (const FMove& Move : Moves)
		{
			SCOPED_TRACE(Move.Creature + " move " + std::to_string(Move.Number));
			EXPECT_EQ(Move.Way, Ways.at(Move.Creature)) << "each creature keeps its way";
			++Counts[Move.Result];
			++CountsPerWay[Move.Way][Move.Result];
			// Moves of one creature follow one another, each with its own request id.
			EXPECT_EQ(Move.Number, LastNumber[Move.Creature] + 1);
			LastNumber[Move.Creature] = Move.Number;
			EXPECT_TRUE(RequestIds[Move.Creature].insert(Move.RequestId).second) << "request " << Move.RequestId << " twice";
			EXPECT_GE(Move.RequestId, 1u);
			// The goals lie at most 15 m away horizontally (a little more in three dimensions); grid goals at
			// least 4 m.
			if (Move.Way == GridWay)
			{
				EXPECT_GE(Move.StraightDistance, 399.0);
			}
			EXPECT_LE(Move.StraightDistance, 2000.0);
			EXPECT_GT(Move.Seconds, 0.0);
			if (Move.Result == "Success")
			{
				++GoalsReached[Move.Creature];
				// At the goal or beside it: within two tiles of it, and mostly much nearer.
				EXPECT_LE(Move.StoppedFromGoal, 200.0);
				NearGoal += Move.StoppedFromGoal <= 60.0 ? 1 : 0;
				// At most about 8 m/s over the straight distance, and no dawdling.
				EXPECT_GE(Move.Seconds, Move.StraightDistance / 800.0);
				EXPECT_LE(Move.Seconds, Move.StraightDistance / 50.0 + 10.0);
			}
		}
		for (const auto& [Creature, Way] : Ways)
		{
			EXPECT_GE(GoalsReached[Creature], 3) << Creature << " (" << Way << ") reached too few of its goals";
		}
		const int Ended = static_cast<int>(Moves.size());
		EXPECT_GE(Counts["Success"] * 3, Ended * 2) << "most moves end at their goal";
		EXPECT_GE(NearGoal * 5, Counts["Success"] * 4) << "most successful moves end within 60 cm of the goal";

		// The count per result at exit matches the moves logged, in all and per way.
		const auto Tally = [](std::map<std::string, int>& Of) {
			return "Success " + std::to_string(Of["Success"]) + ", Blocked " + std::to_string(Of["Blocked"]) + ", OffPath "
				+ std::to_string(Of["OffPath"]) + ", Aborted " + std::to_string(Of["Aborted"]) + ", Invalid " + std::to_string(Of["Invalid"]);
		};
		const std::string Summary = LineWith(Run.Out, "Creature moves at exit: ");
		const std::string Expected = "Creature moves at exit: " + std::to_string(Ended) + " ended (" + Tally(Counts) + "), ";
		EXPECT_TRUE(Contains(Summary, Expected)) << Summary << "\nexpected: " << Expected;
		for (const char* Way : {EngineWay, GridWay, PathWay})
		{
			int WayEnded = 0;
			for (const auto& [Result, Count] : CountsPerWay[Way])
			{
				WayEnded += Count;
			}
			const std::string WayLine = std::string("Creature moves by ") + Way + ": 1 creatures, " + std::to_string(WayEnded) + " ended ("
				+ Tally(CountsPerWay[Way]) + ").";
			EXPECT_TRUE(Contains(Run.Out, WayLine)) << "expected: " << WayLine;
		}
		EXPECT_LT(Run.Out.find("Creature moves at exit: "), Run.Out.find("Server shut down cleanly"));
	}

	TEST(KestruneServerCreatureMoves, NoCreaturesWalkNothing)
	{
		const FServerProject Project;
		const FRunResult Run = RunServer({"--seconds", "1", "--fast", "--creatures", "0"}, std::string(), &Project);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "Creature BP_Moose_C_0")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Creature moves: 0 creatures walk")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Creature moves at exit: 0 ended (Success 0, Blocked 0, OffPath 0, Aborted 0, Invalid 0), 0 still running."))
			<< Run.Out;
	}
}

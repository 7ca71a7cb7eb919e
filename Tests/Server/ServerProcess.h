// Runs the built server binary as a user would: its exit code, its standard output and error, and
// its wall time. A run given an FServerProject works in that project folder (the source tree's
// Config/ and Content/, a Saved/ of its own), so that what the server writes stays out of the
// repository.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ServerTest
{
	struct FRunResult
	{
		int ExitCode = -1;
		std::string Out;
		std::string Err;
		double WallSeconds = 0.0;
	};

	// A temporary project folder: Config/ and Content/ lead to the source tree's, Saved/ is its own.
	class FServerProject
	{
	public:
		FServerProject()
		{
			static std::atomic<int> Counter{0};
			Root = std::filesystem::temp_directory_path()
				/ ("kestrune-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
			std::filesystem::remove_all(Root);
			std::filesystem::create_directories(Root);
			const std::filesystem::path Source(KESTRUNE_PROJECT_DIR);
			std::filesystem::create_directory_symlink(Source / "Config", Root / "Config");
			std::filesystem::create_directory_symlink(Source / "Content", Root / "Content");
		}
		~FServerProject()
		{
			std::error_code Ignored;
			std::filesystem::remove_all(Root, Ignored);
		}
		FServerProject(const FServerProject&) = delete;
		FServerProject& operator=(const FServerProject&) = delete;

		// Appends Text to one of the project's config files; the first call replaces the link to the
		// source tree's Config/ by a copy of it, so the source tree is never written.
		void AppendToConfig(const std::string& File, const std::string& Text)
		{
			const std::filesystem::path Config = Root / "Config";
			if (std::filesystem::is_symlink(Config))
			{
				std::filesystem::remove(Config);
				std::filesystem::copy(std::filesystem::path(KESTRUNE_PROJECT_DIR) / "Config", Config,
					std::filesystem::copy_options::recursive);
			}
			std::ofstream(Config / File, std::ios::app) << "\n" << Text << "\n";
		}

		const std::filesystem::path& GetRoot() const { return Root; }
		std::string ProjectDirArgument() const { return "-ProjectDir=" + Root.string(); }

	private:
		std::filesystem::path Root;
	};

	// Runs the server with Args, in Project when given (else in the source tree). When SignalAfter is
	// not empty, sends SIGTERM once standard output contains it. Input is the server's whole standard
	// input (closed after it), so a run never reads the test's own.
	inline FRunResult RunBinary(const char* Binary, const std::vector<std::string>& Args, const std::string& SignalAfter = std::string(),
		const FServerProject* Project = nullptr, const std::string& Input = std::string())
	{
		std::vector<std::string> AllArgs = Args;
		if (Project)
		{
			AllArgs.push_back(Project->ProjectDirArgument());
		}

		int OutPipe[2];
		int ErrPipe[2];
		int InPipe[2];
		// Close-on-exec, so that a server started at the same time from another thread never inherits
		// this run's pipes (its standard streams are duplicated below, which clears the flag on them).
		EXPECT_EQ(pipe2(OutPipe, O_CLOEXEC), 0);
		EXPECT_EQ(pipe2(ErrPipe, O_CLOEXEC), 0);
		EXPECT_EQ(pipe2(InPipe, O_CLOEXEC), 0);
		const auto Start = std::chrono::steady_clock::now();
		const pid_t Child = fork();
		if (Child == 0)
		{
			dup2(InPipe[0], STDIN_FILENO);
			dup2(OutPipe[1], STDOUT_FILENO);
			dup2(ErrPipe[1], STDERR_FILENO);
			close(InPipe[1]);
			close(OutPipe[0]);
			close(ErrPipe[0]);
			std::vector<char*> Argv;
			Argv.push_back(const_cast<char*>(Binary));
			for (const std::string& Arg : AllArgs)
			{
				Argv.push_back(const_cast<char*>(Arg.c_str()));
			}
			Argv.push_back(nullptr);
			execv(Binary, Argv.data());
			_exit(127);
		}
		close(InPipe[0]);
		close(OutPipe[1]);
		close(ErrPipe[1]);
		// Small inputs only: they fit the pipe, so writing all before reading cannot block.
		if (!Input.empty())
		{
			EXPECT_EQ(write(InPipe[1], Input.data(), Input.size()), static_cast<ssize_t>(Input.size()));
		}
		close(InPipe[1]);

		FRunResult Result;
		bool bSignalled = false;
		pollfd Fds[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
		int Open = 2;
		while (Open > 0)
		{
			// A long unpaced run prints nothing between autosaves; under the address sanitizer on a loaded
			// machine 150 s of game time can take well over half a minute.
			if (poll(Fds, 2, 120000) <= 0)
			{
				// A server that hangs fails the test instead of the test hanging with it.
				ADD_FAILURE() << "the server printed nothing for 120 s; killing it";
				kill(Child, SIGKILL);
				break;
			}
			for (int Index = 0; Index < 2; ++Index)
			{
				if (Fds[Index].fd < 0 || (Fds[Index].revents & (POLLIN | POLLHUP)) == 0)
				{
					continue;
				}
				char Buffer[4096];
				const ssize_t Read = read(Fds[Index].fd, Buffer, sizeof(Buffer));
				if (Read <= 0)
				{
					close(Fds[Index].fd);
					Fds[Index].fd = -1;
					--Open;
					continue;
				}
				(Index == 0 ? Result.Out : Result.Err).append(Buffer, static_cast<size_t>(Read));
			}
			if (!bSignalled && !SignalAfter.empty() && Result.Out.find(SignalAfter) != std::string::npos)
			{
				kill(Child, SIGTERM);
				bSignalled = true;
			}
		}
		int Status = 0;
		waitpid(Child, &Status, 0);
		Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
		Result.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
		return Result;
	}

#ifdef KESTRUNE_SERVER_BINARY
	inline FRunResult RunServer(const std::vector<std::string>& Args, const std::string& SignalAfter = std::string(),
		const FServerProject* Project = nullptr, const std::string& Input = std::string())
	{
		return RunBinary(KESTRUNE_SERVER_BINARY, Args, SignalAfter, Project, Input);
	}
#endif

	inline bool Contains(const std::string& Text, const std::string& Part)
	{
		return Text.find(Part) != std::string::npos;
	}

	// The line that contains Marker.
	inline std::string LineWith(const std::string& Text, const std::string& Marker)
	{
		const size_t At = Text.find(Marker);
		if (At == std::string::npos)
		{
			return std::string();
		}
		const size_t Begin = Text.rfind('\n', At);
		const size_t End = Text.find('\n', At);
		return Text.substr(Begin == std::string::npos ? 0 : Begin + 1, End == std::string::npos ? std::string::npos : End - Begin - 1);
	}
}

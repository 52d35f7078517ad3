// The interpreter's handlers for playing, clock, protocol and option
// commands. Each takes the token count of CommandLine (tokens in Tokens);
// most do not need it.
#pragma once

void CommandGo(int n);
void CommandStop(int n);
void CommandPonderhit(int n);
void CommandLevel(int n);
void CommandTime(int n);
void CommandSt(int n);
void CommandSd(int n);
void CommandForce(int n);
void CommandHint(int n);
void CommandWhite(int n);
void CommandBlack(int n);
void CommandEasy(int n);
void CommandHard(int n);
void CommandPost(int n);
void CommandNoPost(int n);
void CommandHelp(int n);
void CommandDemo(int n);
void CommandIsReady(int n);
void CommandUciNewGame(int n);
void CommandXboard(int n);
// "protover": ends xboard's feature negotiation at once, every feature at
// its default.
void CommandProtover(int n);
void CommandUci(int n);
void CommandSetOption(int n);
void CommandAnalyze(int n);

// A legal move typed by the opponent has been played: answer it unless in
// force mode.
void AnswerOpponentMove();

// The xboard analyze mode; returns after "exit".
void AnalyzeMode();

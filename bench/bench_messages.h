#pragma once
// Benchmarks print every message to the terminal, so a failing run says why.
#include <cstdio>

#include "core/cp1252.h"
#include "core/messages.h"

class PrintedMessages : public quintrel::MessagePort {
public:
  PrintedMessages() { previous_ = quintrel::SetMessagePort(this); }
  ~PrintedMessages() override { quintrel::SetMessagePort(previous_); }
  int ShowDialog(const quintrel::DlgRequest& r) override {
    std::fprintf(stderr, "Meldung: %s\n", quintrel::Utf8(r.text).c_str());
    return quintrel::mrCancel;
  }
  void Beep() override {}

private:
  quintrel::MessagePort* previous_ = nullptr;
};

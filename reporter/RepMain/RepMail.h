// The e-mail channel: MIME messages sent over SMTP to the configured server or straight to
// each recipient's mail exchanger, or handed to the user's mail program.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/Lists.h"

constexpr const char* kMimeBoundary = "=_xcjvnxkbhvfkxzhfdbvzldjhfv";
std::string MailtoEncode(const std::string& text);
// The file in Base64, lines of 80 characters each ended by CR LF but the last.
std::string EncodeAttachment(const std::string& file);
std::string MimeAttachmentPart(const std::string& file);
std::string MimeAttachments(const TStrings& list, const TStrings* extraNames);
// A header word: the text itself when it is printable ASCII, else an RFC 2047 UTF-8 word.
std::string MailHeaderWord(const std::string& text);
// "From:" text: a sender with its own display name or angle brackets stands as it is; a bare
// address gets the owner's name in double quotes.
std::string SmtpFromText(const std::string& sender, const std::string& ownerName);
// The bare address of a From text: what stands between its last "<" and the next ">".
std::string SmtpEnvelopeAddress(const std::string& from);
// The DATA of one message, every line ended by CR LF, lines beginning with "." doubled, and
// the final "." line.
std::string SmtpMessageText(const std::string& date, const std::string& from, const std::string& subject,
                            const std::string& recipient, const std::string& body, const std::string& attachments,
                            uint32_t tick);
std::string LocalHostName();
// The account's full name from the user database, else its login name.
std::string SenderDisplayName();
bool SmtpSendMessage(bool direct, const std::string& sender, const std::string& server, const TStrings& list,
                     const TStrings* extraNames, const std::string& body, const std::string& subject,
                     const std::string& recipient, const std::string& password, const std::string& user, uint16_t port);
bool SmtpSendToAll(bool direct, const std::string& sender, const std::string& server, const TStrings& list,
                   const TStrings* extraNames, const std::string& body, const std::string& subject,
                   const std::string& recipients, const std::string& password, const std::string& user, uint16_t port);
// Hands subject, body, attachments and recipients to the user's mail program (xdg-email); the
// attachments are copied to a folder cleared at the program's next start.
bool SendByMailProgram(const std::string& recipients, const std::string& subject, const std::string& body,
                       const TStrings& list);
// SendByMailProgram with the attachments named in one text, separated by "," or ";".
bool SendMailSimple(const std::string& recipients, const std::string& subject, const std::string& body,
                    const std::string& fileNames);
// Removes the copies handed to the mail program by earlier runs.
void ClearHandedOffArchives();
// Opens a mailto address with subject and body (the report's text appended) with xdg-open.
bool SendByMailtoShell(const std::string& recipients, const std::string& subject, const std::string& body,
                       const std::string& reportText);
// The port of direct delivery to a mail exchanger (25; tests change it).
extern uint16_t DirectSmtpPort;
// How long the whole exchange with one SMTP server may take, in ms (five minutes; each reply
// has 30 s of it; tests shorten it).
extern uint32_t SmtpExchangeTimeout;

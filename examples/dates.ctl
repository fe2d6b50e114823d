; dates.ctl: countdown entries, one per line:
;   "template",day/month/year,output file
; The template is filled with counts from 00:00 of the date to the current hour:
;   %DPAST %HPAST %MPAST        days, hours, 31-day months since the date
;   %DREMAIN %HREMAIN %MREMAIN  the same counts until the date
;   %DTOKEN %HTOKEN %MTOKEN     the Russian word for day, hour, month that agrees
;   %QUOTE                      a double quote, which a template cannot hold itself
; A template with a PAST macro is refused while its date is still to come, and one with a
; REMAIN macro once its date has passed; a refused line leaves its file as it was. So these
; examples count only since dates in the past, which works on every later day. For a date
; to come, use a period that ends on it (see the retirement in periods.ctl).
;
; Since a date in the past: days and months, each with its word.
"Together for %DPAST %DTOKEN (%MPAST %MTOKEN)",14/2/2015,family.txt
; Hours since a date, with the quote macro around a name.
"Server %QUOTEblue%QUOTE up for %HPAST %HTOKEN",1/3/2024,server.txt
; Two entries for one file: the countdown lines come first, then those of periods.ctl.
"Unix time is %DPAST %DTOKEN old",1/1/1970,status.txt

# What the jobs wait for. .ci/run runs make with this file, two jobs at a
# time, names the jobs as its goals and gives CACHE, where the chroot
# tarballs are kept. Each recipe is a job's script, or a step that several
# jobs share, made once, run by .ci/timed.sh under its time limit.

timed := @bash .ci/timed.sh
JOBS := $(basename $(notdir $(wildcard .ci/jobs/*.sh)))

.PHONY: $(JOBS)
$(JOBS):
	$(timed) .ci/jobs/$@.sh

sid bookworm i386: source
bookworm i386: $(CACHE)/bookworm-amd64.tar
bookworm: $(CACHE)/bookworm-minbase.tar.gz
sid: $(CACHE)/sid-amd64.tar $(CACHE)/sid-minbase.tar.gz

# sbuild's chroots, and the minimal testbeds for piuparts and autopkgtest.
$(CACHE)/%-amd64.tar:
	$(timed) .ci/chroot.sh $* buildd $@
$(CACHE)/%-minbase.tar.gz:
	$(timed) .ci/chroot.sh $* minbase $@

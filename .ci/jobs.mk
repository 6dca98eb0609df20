# What .ci/run's jobs wait for; .ci/run runs make on
# this file, two jobs at a time, each job's output held until it ends
# (-j2 --output-sync). Every recipe is `.ci/run --job NAME [ARG...]`: a job,
# or a step that several jobs share, made once.

job := @bash .ci/run --job
deb := build-ci/deb
cache := $(HOME)/.cache/sbuild

# JOBS, .ci/run's list, comes from it on make's command line.
.PHONY: $(JOBS)
$(JOBS):
	$(job) $@

# What the jobs share.
deb chroot-bookworm: $(deb)/git/done
deb-source deb-arm64 deb-i386 deb-downstream chroot-bookworm chroot-trixie chroot-sid: \
	$(deb)/src/done
deb-arm64 deb-i386 deb-downstream chroot-bookworm: $(cache)/bookworm-amd64.tar
chroot-bookworm: $(cache)/bookworm-minbase.tar.gz
chroot-trixie: $(cache)/trixie-amd64.tar
chroot-sid: $(cache)/sid-amd64.tar $(cache)/sid-minbase.tar.gz

$(deb)/git/done:
	$(job) built-from-git
$(deb)/src/done:
	$(job) built-source
# sbuild's chroots, and the minimal testbeds for piuparts and autopkgtest.
$(cache)/%-amd64.tar:
	$(job) tarball $* buildd $@
$(cache)/%-minbase.tar.gz:
	$(job) tarball $* minbase $@
